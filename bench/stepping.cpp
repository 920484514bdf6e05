// Steps per second: the plain and the packed step alone, side by side, and
// the whole run loop with each backend and each step, the latter also as a
// ratio to the same step alone with the same field, which is what the
// display layer's per-step cost comes down to.  The window backend uses the
// display there is, or SDL's dummy driver where none is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "display/backend.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "system/flightfile.h"

namespace {

// Steps per second of each step alone, by planet count: [0] plain, [1] packed.
double steprate[2][maxplanets + 1];

void startdisplay(const char *video)
{
    setenv("SWINGBY_VIDEO", video, 1);
    short driver = 9, mode = 2;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
}

void makerun(int planets)
{
    seedrandom(1234);
    planetcount = static_cast<int16_t>(planets);
    makefield();
    launch();
}

void stepalone(benchmark::State &state, int packed)
{
    int planets = static_cast<int>(state.range(0));
    if (packed && !packedstepavailable()) {
        state.SkipWithError("this processor has no packed step");
        return;
    }
    long long (*batch)(long long, bool &) = packed ? packedbatch : scalarbatch;
    startdisplay("headless");
    makerun(planets);
    long long steps = 0;
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        // In batches, as the run loop takes them.
        bool escaped;
        steps += batch(8192, escaped);
        if (escaped)
            launch();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    closegraph();
    steprate[packed][planets] = static_cast<double>(steps) / seconds;
    state.counters["steps_per_second"] = steprate[packed][planets];
    if (packed && steprate[0][planets] > 0)
        state.counters["times_plain"] = steprate[1][planets] / steprate[0][planets];
}

// The same arithmetic as a step, written as plainly as it goes: the spec's
// loop over the planets' 16-bit values, state in locals, the pixel into
// the screen.  What the whole program is measured against.
double referencerate(double seconds)
{
    const double dt = 0.25;
    double x = probe.x, y = probe.y, vx = 0, vy = 0, ddx = probe.ddx, ddy = probe.ddy;
    long long steps = 0;
    auto begin = std::chrono::steady_clock::now();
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
        took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    return static_cast<double>(steps) / took;
}

void plainstep(benchmark::State &state)
{
    stepalone(state, 0);
}

void packedstepalone(benchmark::State &state)
{
    stepalone(state, 1);
}

// Steps a second of the run loop for the given time, ended as SIGTERM
// would end it, and its frames.
double runloopfor(double seconds, double *frames = nullptr)
{
    std::thread timer([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        quitrequested.store(1);
    });
    auto begin = std::chrono::steady_clock::now();
    runloop();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    timer.join();
    if (frames != nullptr)
        *frames = static_cast<double>(active->frames()) / took;
    return static_cast<double>(stepcount()) / took;
}

// The run loop for two seconds of wall time.
void runloopwith(benchmark::State &state, const char *video, int packed)
{
    int planets = static_cast<int>(state.range(0));
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    double rate = 0, frames = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        startdisplay(video);
        if (active == nullptr) {
            state.SkipWithError("the display did not start");
            return;
        }
        makerun(planets);
        choosestep(packed != 0);
        rate = runloopfor(2, &frames);
        closegraph();
    }
    state.counters["steps_per_second"] = rate;
    state.counters["frames_per_second"] = frames;
    if (steprate[packed][planets] > 0)
        state.counters["ratio_to_step_alone"] = rate / steprate[packed][planets];
}

// Paced at 10^12 steps a second, far above the machine's rate, against
// unpaced, in turn: the pace reads the clock once a batch, so it costs
// nothing that shows.
void pacedabovethemachine(benchmark::State &state)
{
    int planets = static_cast<int>(state.range(0));
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    double paced = 0, unpaced = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        for (int turn = 0; turn < 6; turn++) {
            startdisplay("headless");
            makerun(planets);
            choosestep(true);
            setpace(turn % 2 == 0 ? 0 : 1e12, false);
            (turn % 2 == 0 ? unpaced : paced) += runloopfor(0.5);
            closegraph();
        }
        setpace(0, false);
    }
    state.counters["steps_per_second_paced"] = paced / 3;
    state.counters["ratio_to_unpaced"] = paced / unpaced;
}

// Recording (SWINGBY_RECORD) against not, in turn: a recording costs the
// run loop a look before each batch of steps, and the keys themselves.
void recordingcost(benchmark::State &state)
{
    int planets = static_cast<int>(state.range(0));
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/swingbybench.flight";
    double recorded = 0, plain = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        for (int turn = 0; turn < 6; turn++) {
            if (turn % 2 == 0)
                unsetenv("SWINGBY_RECORD");
            else
                setenv("SWINGBY_RECORD", path.c_str(), 1);
            startdisplay("headless");
            makerun(planets);
            choosestep(true);
            startrecording(planetcount, 1234, 0);
            (turn % 2 == 0 ? plain : recorded) += runloopfor(0.5);
            endrecording();
            closegraph();
        }
    }
    unsetenv("SWINGBY_RECORD");
    std::remove(path.c_str());
    state.counters["steps_per_second_recorded"] = recorded / 3;
    state.counters["ratio_to_not_recording"] = recorded / plain;
}

// The whole run loop, headless, with the step the program takes by
// default against SWINGBY_STEP=scalar and against the reference loop, in
// turn, half a second each, three times.
void wholeprogram(benchmark::State &state)
{
    int planets = static_cast<int>(state.range(0));
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    double chosen = 0, plain = 0, reference = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        for (int turn = 0; turn < 9; turn++) {
            startdisplay("headless");
            makerun(planets);
            choosestep(turn % 3 != 1);
            if (turn % 3 == 2)
                reference += referencerate(0.5);
            else
                (turn % 3 == 0 ? chosen : plain) += runloopfor(0.5);
            closegraph();
        }
    }
    choosestep(true);
    state.counters["steps_per_second"] = chosen / 3;
    state.counters["times_scalar"] = chosen / plain;
    state.counters["times_reference"] = chosen / reference;
}

void runloopheadless(benchmark::State &state)
{
    runloopwith(state, "headless", 0);
}

void runloopheadlesspacked(benchmark::State &state)
{
    runloopwith(state, "headless", 1);
}

void runloopwindow(benchmark::State &state)
{
    runloopwith(state, "window", 0);
}

void runloopwindowpacked(benchmark::State &state)
{
    runloopwith(state, "window", 1);
}

} // namespace

// The plain step first: the packed one's times_plain is its ratio to it.
void stepcounts(benchmark::internal::Benchmark *b)
{
    b->Arg(1)->Arg(2)->Arg(5)->Arg(7)->Arg(20);
}
BENCHMARK(plainstep)->Apply(stepcounts);
BENCHMARK(packedstepalone)->Apply(stepcounts);
BENCHMARK(runloopheadless)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopheadlesspacked)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(wholeprogram)->Arg(1)->Arg(2)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(pacedabovethemachine)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(recordingcost)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindow)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindowpacked)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
