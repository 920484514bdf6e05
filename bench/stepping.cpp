// Steps per second: advance alone, and the whole run loop with each
// backend, the latter also as a ratio to advance alone with the same field,
// which is what the display layer's per-step cost comes down to.  The window
// backend uses the display there is, or SDL's dummy driver where none is.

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

double advancerate[maxplanets + 1];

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

void advancealone(benchmark::State &state)
{
    int planets = static_cast<int>(state.range(0));
    startdisplay("headless");
    makerun(planets);
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        if (advance())
            launch();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    closegraph();
    advancerate[planets] = static_cast<double>(state.iterations()) / seconds;
    state.counters["steps_per_second"] = advancerate[planets];
}

// The run loop for two seconds of wall time, ended as SIGTERM would end it.
void runloopwith(benchmark::State &state, const char *video)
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
    if (advancerate[planets] > 0)
        state.counters["ratio_to_advance"] = steps / seconds / advancerate[planets];
}

void runloopheadless(benchmark::State &state)
{
    runloopwith(state, "headless");
}

void runloopwindow(benchmark::State &state)
{
    runloopwith(state, "window");
}

} // namespace

BENCHMARK(advancealone)->Arg(1)->Arg(5)->Arg(20);
BENCHMARK(runloopheadless)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(runloopwindow)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
