// Which of the two steps a batch takes, chosen once at start: apart from
// both, so that neither step leans on the other's file.
#include "field.h"
#include "probe.h"

namespace {

bool usepacked;

// The planet counts at which the packed step is the faster, as measured
// (bench/stepping.cpp): from 2 planets on.
bool packedtaken(int n)
{
    return n >= 2;
}

} // namespace

bool scalarstep()
{
    bool escaped;
    scalarbatch(1, escaped);
    return escaped;
}

bool packedstep()
{
    bool escaped;
    packedbatch(1, escaped);
    return escaped;
}

void choosestep(bool allowpacked)
{
    usepacked = allowpacked && packedstepavailable();
}

long long advancebatch(long long most, bool &escaped)
{
    if (usepacked && packedtaken(planetcount))
        return packedbatch(most, escaped);
    return scalarbatch(most, escaped);
}

bool advance()
{
    bool escaped;
    advancebatch(1, escaped);
    return escaped;
}
