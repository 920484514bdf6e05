// The whole run loop, headless, with the step the program takes by default
// against the plain step (SWINGBY_STEP=scalar) and against a reference loop,
// as medians of alternating pairs with their range: on a random field, and
// on one where the probe rests on the centre of coincident planets, which
// none of them pulls, so that every step finds a planet on the probe.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "benchrun.h"
#include "display/graphics.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"

namespace {

// The run each turn starts: its planet count and whether they coincide.
int planets;
bool resting;

void startrun()
{
    startdisplay("headless");
    makerun(planets);
    if (resting) {
        for (int i = 0; i < planets; i++) {
            planetx[i] = 320;
            planety[i] = 240;
            planetgm[i] = static_cast<int16_t>(i % 2 == 0 ? 3000 : -2000);
        }
        planetschanged();
        probe.startx = 320;
        probe.starty = 240;
        launchat();
    }
}

double turn(bool packed)
{
    startrun();
    choosestep(packed);
    double rate = runloopfor(0.3);
    closegraph();
    return rate;
}

double chosen()
{
    return turn(true);
}

double plain()
{
    return turn(false);
}

// The same arithmetic as a step, written as plainly as it goes: the spec's
// loop over the planets' 16-bit values, state in locals, the pixel into
// the screen.  What the whole program is measured against.
double referencerate(double seconds)
{
    const double dt = 0.25;
    double x = probe.x, y = probe.y, vx = 0, vy = 0, ddx = probe.ddx, ddy = probe.ddy;
    long long steps = 0;
    double begin = threadseconds();
    double took = 0;
    while (took < seconds) {
        for (int s = 0; s < 65536; s++) {
            x = x + vx * dt;
            y = y + vy * dt;
            double ax = 0, ay = 0, ddr = 1000;
            bool out = false;
            for (int i = 0; i < planetcount; i++) {
                double dx = x - planetx[i];
                double dy = y - planety[i];
                double dr = std::sqrt(dx * dx + dy * dy);
                if (dr > 2000) {
                    out = true;
                    break;
                }
                double k = 1 / (dr * dr * dr);
                ax = ax - planetgm[i] * dx * k;
                ay = ay - planetgm[i] * dy * k;
                if (dr < ddr) {
                    ddr = dr;
                    ddx = dx;
                    ddy = dy;
                }
            }
            if (out) {
                launch();
                x = probe.x;
                y = probe.y;
                vx = vy = 0;
                continue;
            }
            ddr = std::sqrt(ddx * ddx + ddy * ddy);
            vx = vx + ax * dt;
            vy = vy + ay * dt;
            int c = ddr / 10 < 165 ? static_cast<int>(std::ceil(ddr / 10)) : randbelow(15) + 1;
            int column = static_cast<int>(std::ceil(x)), row = static_cast<int>(std::ceil(y));
            if (static_cast<unsigned>(column) < screenwidth && static_cast<unsigned>(row) < screenheight)
                screen[row][column] = static_cast<uint8_t>(c & 15);
        }
        steps += 65536;
        took = threadseconds() - begin;
    }
    return static_cast<double>(steps) / took;
}

double reference()
{
    startrun();
    double rate = referencerate(0.3);
    closegraph();
    return rate;
}

void wholeprogram(benchmark::State &state)
{
    planets = static_cast<int>(state.range(0));
    resting = false;
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        setcounters(state, "steps_per_second", "scalar", alternate(9, chosen, plain));
        state.counters["times_reference"] = alternate(5, chosen, reference).ratio;
    }
    choosestep(true);
}

// The probe on the centre of coincident planets: the reference loop
// would take it to NaN, so only the plain step is the measure.
void restingprobe(benchmark::State &state)
{
    planets = static_cast<int>(state.range(0));
    resting = true;
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        setcounters(state, "steps_per_second", "scalar", alternate(9, chosen, plain));
    resting = false;
    choosestep(true);
}

} // namespace

BENCHMARK(wholeprogram)->Arg(1)->Arg(2)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(restingprobe)->Arg(1)->Arg(2)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
