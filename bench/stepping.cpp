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

#include "benchrun.h"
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
    double begin = threadseconds();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        // In batches, as the run loop takes them.
        bool escaped;
        steps += batch(8192, escaped);
        // A probe that rests on a planet's centre is the resting probe's
        // benchmark (wholeprogram.cpp), not this one's.
        if (escaped || (probe.vx == 0 && probe.vy == 0 && probe.x == probe.startx && probe.y == probe.starty))
            launch();
    }
    double seconds = threadseconds() - begin;
    closegraph();
    steprate[packed][planets] = static_cast<double>(steps) / seconds;
    state.counters["steps_per_second"] = steprate[packed][planets];
    if (packed && steprate[0][planets] > 0)
        state.counters["times_plain"] = steprate[1][planets] / steprate[0][planets];
}

void plainstep(benchmark::State &state)
{
    stepalone(state, 0);
}

void packedstepalone(benchmark::State &state)
{
    stepalone(state, 1);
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
BENCHMARK(pacedabovethemachine)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(recordingcost)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindow)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindowpacked)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
