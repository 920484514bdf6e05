#include "probe.h"

#include <cmath>

#include "field.h"
#include "random.h"
#include "trail.h"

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

long long scalarbatch(long long most, bool &escaped)
{
    requiredisplay();
    proberecord &p = probe;
    const int n = planetcount < maxplanets ? planetcount : maxplanets;
    const double dt = p.dt;
    double x = p.x, y = p.y, vx = p.vx, vy = p.vy, ax = p.ax, ay = p.ay;
    double ddx = p.ddx, ddy = p.ddy, ddr = p.ddr;
    long long taken = 0;
    escaped = false;
    while (taken < most && !escaped) {
        taken++;
        // Semi-implicit Euler: move with the old velocity, take the
        // acceleration at the new position, then update the velocity.
        x = x + vx * dt;
        y = y + vy * dt;
        ax = 0;
        ay = 0;
        ddr = 1000;
        for (int i = 0; i < n; i++) {
            double dx = x - planetvalues.x[i];
            double dy = y - planetvalues.y[i];
            double dr = std::sqrt(dx * dx + dy * dy);
            if (dr > 2000) {
                escaped = true;
                break;
            }
            // A probe on a planet's centre (or so near that 1/dr^3
            // overflows) has no direction to be pulled in: that planet adds
            // nothing this step, which keeps NaN and infinity out of the
            // probe's state.
            double cube = dr * dr * dr;
            if (cube > 0) {
                double k = 1 / cube;
                if (std::isfinite(k)) {
                    ax = ax - planetvalues.gm[i] * dx * k;
                    ay = ay - planetvalues.gm[i] * dy * k;
                }
            }
            if (dr < ddr) {
                ddr = dr;
                ddx = dx;
                ddy = dy;
            }
        }
        if (escaped)
            break;
        ddr = std::sqrt(ddx * ddx + ddy * ddy);
        vx = vx + ax * dt;
        vy = vy + ay * dt;
        plottrail(x, y, ddr);
    }
    // An escaping step leaves what it had done when it stopped.
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.ax = ax;
    p.ay = ay;
    p.ddx = ddx;
    p.ddy = ddy;
    p.ddr = ddr;
    return taken;
}
