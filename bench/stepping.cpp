// Steps per second: the plain and the packed step alone, side by side, and
// the whole run loop with each backend and each step, the latter also as a
// ratio to the same step alone with the same field, which is what the
// display layer's per-step cost comes down to.  The window backend uses the
// display there is, or SDL's dummy driver where none is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/backend.h"
#include "display/graphics.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"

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
    bool (*step)() = packed ? packedstep : scalarstep;
    startdisplay("headless");
    makerun(planets);
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        if (step())
            launch();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    closegraph();
    steprate[packed][planets] = static_cast<double>(state.iterations()) / seconds;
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

// The run loop for two seconds of wall time, ended as SIGTERM would end it.
void runloopwith(benchmark::State &state, const char *video, int packed)
{
    int planets = static_cast<int>(state.range(0));
    setenv("SWINGBY_STEPS_PER_KEY", "1000000000000", 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    double steps = 0, seconds = 0, frames = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        startdisplay(video);
        if (active == nullptr) {
            state.SkipWithError("the display did not start");
            return;
        }
        makerun(planets);
        choosestep(packed != 0);
        std::thread timer([] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            quitrequested.store(1);
            keyattention.store(1);
        });
        auto begin = std::chrono::steady_clock::now();
        runloop(0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        timer.join();
        steps += static_cast<double>(nopolls);
        frames += static_cast<double>(active->frames());
        closegraph();
    }
    state.counters["steps_per_second"] = steps / seconds;
    state.counters["frames_per_second"] = frames / seconds;
    if (steprate[packed][planets] > 0)
        state.counters["ratio_to_step_alone"] = steps / seconds / steprate[packed][planets];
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
    b->Arg(1)->Arg(5)->Arg(7)->Arg(20);
}
BENCHMARK(plainstep)->Apply(stepcounts);
BENCHMARK(packedstepalone)->Apply(stepcounts);
BENCHMARK(runloopheadless)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopheadlesspacked)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindow)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindowpacked)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
