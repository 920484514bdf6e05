// The probe and its trajectory integrator.
#pragma once

#include <cstdint>

struct proberecord {
    double x, y;          // position, pixels; may lie off the screen
    double vx, vy;        // velocity, pixels per time unit
    double ax, ay;        // acceleration summed during the last step
    double dt;            // time step, 0.25 once launched
    int16_t startx;       // start point of the current trajectory,
    int16_t starty;       //   the point a field file records
    double ddx, ddy, ddr; // nearest planet: probe minus centre, distance
};

extern proberecord probe;

// A new trajectory from a random point 1..640 x 1..480, at rest.
void launch();

// The probe at rest at (startx, starty); dt and the nearest-planet record
// are left as they are.
void launchat();

// One integration step with its trail pixel.  Returns true, having plotted
// nothing, when some planet lies farther than 2000 pixels from the probe.
bool advance();

// Up to most steps (at least one), each one as advance takes it, with the
// probe's state kept in registers from one to the next.  It may stop
// early, and always after a step that escaped, which it counts and reports
// in escaped.  Returns how many steps it took.
long long advancebatch(long long most, bool &escaped);

// The two ways of stepping, with the same doubles to the bit: the plain
// loop over the planets, and one that computes four planets at a time with
// the processor's packed instructions (where it has them; elsewhere it is
// the plain loop).  Each step alone is a batch of one.
long long scalarbatch(long long most, bool &escaped);
long long packedbatch(long long most, bool &escaped);
bool scalarstep();
bool packedstep();
bool packedstepavailable();

// Picks the way advance steps, once, at start: the packed one where the
// processor has it and allowpacked says so.
void choosestep(bool allowpacked);
