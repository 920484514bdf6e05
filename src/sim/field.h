// The planet field: fixed planets that pull or push the probe.
#pragma once

#include <cstdint>

constexpr int maxplanets = 20;

// Slot i of the three arrays is planet i; slots from planetcount on are
// never read, and a count of zero or less means an empty field.
extern int16_t planetx[maxplanets]; // centre, pixels
extern int16_t planety[maxplanets];
extern int16_t planetgm[maxplanets]; // strength: > 0 attracts, < 0 repels
extern int16_t planetcount;

// A field and a start point as plain values: what a field file holds, and
// what the editor works on before it is put in force.
struct fieldimage {
    int16_t startx, starty, count;
    int16_t x[maxplanets], y[maxplanets], gm[maxplanets];
};

// The planets of all slots as doubles, exact, for the integrator, which
// would otherwise convert them at every step.  They are made again from
// the arrays by planetschanged, which whatever changes the arrays calls
// (makefield and a load do).
struct planetdoubles {
    alignas(32) double x[maxplanets];
    alignas(32) double y[maxplanets];
    alignas(32) double gm[maxplanets];
};
extern planetdoubles planetvalues;
void planetschanged();

// Fills slots 0..planetcount-1 with a random field, drawing four values
// from the generator per planet; even planets attract, odd ones repel.
void makefield();

// Draws every planet over the screen as it is: its centre pixel and its
// outline, light green when it attracts and light blue otherwise.
void drawfield();
