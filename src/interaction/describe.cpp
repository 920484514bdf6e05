/*
 * Puts the state of the field and the probe into a few English sentences. fielddescription counts
 * the planets by the sign of their strength, then adds where the probe is, how it moves and how
 * far the nearest planet is, appending each part to one buffer. direction and region turn
 * coordinates into the words for it. It only reads the simulation's globals and changes none of
 * them.
 */
#include "describe.h"

#include <cmath>
#include <cstdio>

#include "../display/graphics.h"
#include "../sim/field.h"
#include "../sim/probe.h"

namespace {

const char *const heading[8] = {
    "to the right", "down and to the right", "down", "down and to the left",
    "to the left",  "up and to the left",    "up",   "up and to the right",
};
const char *const side[8] = {
    "to the right of it", "below it and to the right", "below it", "below it and to the left",
    "to the left of it",  "above it and to the left",  "above it", "above it and to the right",
};

// One of eight directions for a vector on the screen, where y grows
// downward, from the clockwise words; within 22.5 degrees of an axis it is
// that axis alone.
const char *direction(const char *const words[8], double dx, double dy)
{
    // As y grows downward, a positive angle turns clockwise, the order of the word lists.
    double turns = std::atan2(dy, dx) / (2 * M_PI); // -0.5 .. 0.5
    // Adding a half rounds to the nearest eighth: (1, 1) gives 1.5 and so sector 1, down and to
    // the right. Straight up gives -2, which the next line wraps to 6.
    int sector = static_cast<int>(std::floor(turns * 8 + 0.5));
    return words[(sector % 8 + 8) % 8];
}

// Which part of the screen a point is in, by thirds.
const char *region(double x, double y)
{
    static const char *const words[3][3] = {
        {"in the upper left", "at the top", "in the upper right"},
        {"on the left", "in the middle", "on the right"},
        {"in the lower left", "at the bottom", "in the lower right"},
    };
    int column = x < screenwidth / 3.0 ? 0 : x < 2 * screenwidth / 3.0 ? 1 : 2;
    int row = y < screenheight / 3.0 ? 0 : y < 2 * screenheight / 3.0 ? 1 : 2;
    return words[row][column];
}

} // namespace

extern "C" const char *fielddescription()
{
    // The caller gets this buffer itself, and the next call overwrites it.
    static char text[400];
    int pull = 0;
    int push = 0;
    for (int i = 0; i < planetcount; i++) {
        if (planetgm[i] > 0)
            pull++;
        else if (planetgm[i] < 0)
            push++;
    }
    // A negative planetcount means an empty field and is told as no planets.
    int count = planetcount > 0 ? planetcount : 0;
    // The length so far, where the next part is appended.
    int n = 0;
    if (count == 0)
        n = std::snprintf(text, sizeof text, "No planets.");
    else
        n = std::snprintf(text, sizeof text, "%d planet%s: %d pull%s and %d push%s%s.", count,
                          count == 1 ? "" : "s", pull, pull == 1 ? "s" : "", push, push == 1 ? "es" : "",
                          pull + push < count ? ", the others neither" : "");
    double x = probe.x;
    double y = probe.y;
    // Inside these bounds the coordinates are not negative, so the casts below simply drop the
    // fraction: 12.9 is shown as 12.
    bool onscreen = x >= 0 && x < screenwidth && y >= 0 && y < screenheight;
    if (onscreen)
        n += std::snprintf(text + n, sizeof text - n, " The probe is at (%d, %d), %s,", static_cast<int>(x),
                           static_cast<int>(y), region(x, y));
    else
        n += std::snprintf(text + n, sizeof text - n, " The probe is off the screen, %s,",
                           direction(side, x - screenwidth / 2.0, y - screenheight / 2.0));
    // A probe at rest needs its own case, since direction would call a zero vector "to the right".
    if (probe.vx == 0 && probe.vy == 0)
        n += std::snprintf(text + n, sizeof text - n, " at rest");
    else
        n += std::snprintf(text + n, sizeof text - n, " moving %s", direction(heading, probe.vx, probe.vy));
    // Below 0 until the first planet is measured, as no distance can be; it is printed only when
    // there is a planet.
    double nearest = -1;
    for (int i = 0; i < count; i++) {
        double d = std::hypot(x - planetx[i], y - planety[i]);
        if (nearest < 0 || d < nearest)
            nearest = d;
    }
    // Either branch supplies the full stop that ends the probe's sentence.
    if (count > 0)
        std::snprintf(text + n, sizeof text - n, ", %.0f pixels from the nearest planet.", nearest);
    else
        std::snprintf(text + n, sizeof text - n, ".");
    return text;
}
