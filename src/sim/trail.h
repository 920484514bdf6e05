// The trail pixel of a step, as both step paths plot it.
#pragma once

#include "../display/graphics.h"
#include "random.h"
#include "word.h"

// True while no planet was ever recorded: the colour is then a fresh draw
// from the generator.
inline bool randomtrail(double ddr)
{
    return !(ddr / 10 < 165);
}

// The pixel of a step whose ddr is final, coloured by the distance to the
// nearest planet, or at random while no planet was ever recorded.  The
// caller has made sure that the display is up (requiredisplay).  Always
// inline, since the packed step's state would otherwise go to memory
// around the call.
__attribute__((always_inline)) inline void plottrail(double x, double y, double ddr)
{
    int c;
    if (ddr / 10 < 165)
        c = ceilword(ddr / 10);
    else
        c = randbelow(15) + 1;
    plotpixel(ceilword(x), ceilword(y), c);
}
