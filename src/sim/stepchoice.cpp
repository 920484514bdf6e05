// Which of the two steps a batch takes, chosen once at start: apart from
// both, so that neither step leans on the other's file.
#include "probe.h"

namespace {

bool usepacked;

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
    // The packed step is the faster at every planet count, 1 too, measured
    // on a probe that moves (bench/wholeprogram.cpp); where the probe rests
    // on a planet's centre both take the plain step's time.
    if (usepacked)
        return packedbatch(most, escaped);
    return scalarbatch(most, escaped);
}

bool advance()
{
    bool escaped;
    advancebatch(1, escaped);
    return escaped;
}
