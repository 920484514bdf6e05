#include "probe.h"

#include <cmath>

#include "../display/graphics.h"
#include "field.h"
#include "random.h"
#include "word.h"

// The record starts 2000 pixels from any planet, so until a step finds a
// planet within 1000 the trail takes the random colours.
proberecord probe = {0, 0, 0, 0, 0, 0, 0.25, 0, 0, 2000, 0, 2000};

void launch()
{
    probe.dt = 0.25;
    probe.startx = static_cast<int16_t>(randbelow(640) + 1);
    probe.starty = static_cast<int16_t>(randbelow(480) + 1);
    launchat();
}

void launchat()
{
    probe.x = probe.startx;
    probe.y = probe.starty;
    probe.vx = 0;
    probe.vy = 0;
    probe.ax = 0;
    probe.ay = 0;
}

bool advance()
{
    proberecord &p = probe;

    // Semi-implicit Euler: move with the old velocity, take the
    // acceleration at the new position, then update the velocity.
    p.x = p.x + p.vx * p.dt;
    p.y = p.y + p.vy * p.dt;
    p.ax = 0;
    p.ay = 0;
    p.ddr = 1000;

    for (int i = 0; i < planetcount; i++) {
        double dx = p.x - planetx[i];
        double dy = p.y - planety[i];
        double dr = std::sqrt(dx * dx + dy * dy);
        if (dr > 2000)
            return true;
        // A probe on a planet's centre (or so near that 1/dr^3 overflows)
        // has no direction to be pulled in: that planet adds nothing this
        // step, which keeps NaN and infinity out of the probe's state.
        double cube = dr * dr * dr;
        if (cube > 0) {
            double k = 1 / cube;
            if (std::isfinite(k)) {
                p.ax = p.ax - planetgm[i] * dx * k;
                p.ay = p.ay - planetgm[i] * dy * k;
            }
        }
        if (dr < p.ddr) {
            p.ddr = dr;
            p.ddx = dx;
            p.ddy = dy;
        }
    }

    p.ddr = std::sqrt(p.ddx * p.ddx + p.ddy * p.ddy);
    p.vx = p.vx + p.ax * p.dt;
    p.vy = p.vy + p.ay * p.dt;

    int c;
    if (p.ddr / 10 < 165)
        c = ceilword(p.ddr / 10);
    else
        c = randbelow(15) + 1;
    putpixel(ceilword(p.x), ceilword(p.y), c);
    return false;
}
