/*
 * Sets up and times runs for the benchmarks. A caller starts the display, makes the run, times it
 * with runloopfor and only then closes the display, since the frame count is read from the active
 * backend after the loop ends. Alternating two such measurements yields medians that become
 * benchmark counters.
 */
#include "benchrun.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "display/backend.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"

void startdisplay(const char *video)
{
    // Overwrites any earlier value, so one process can switch between backends from run to run.
    setenv("SWINGBY_VIDEO", video, 1);
    short driver = 9, mode = 2;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
}

void makerun(int planets)
{
    seedrandom(39);
    planetcount = static_cast<int16_t>(planets);
    makefield();
    launch();
}

double threadseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double runloopfor(double seconds, double *frames)
{
    // The loop runs on the calling thread, so this one's sleep adds nothing to the processor time
    // divided by below.
    std::thread timer([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        quitrequested.store(1);
    });
    auto begin = std::chrono::steady_clock::now();
    double processor = threadseconds();
    runloop();
    processor = threadseconds() - processor;
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    timer.join();
    if (frames != nullptr)
        *frames = static_cast<double>(active->frames()) / took;
    return static_cast<double>(stepcount()) / processor;
}

namespace {

// Takes a copy to sort; v must not be empty. Nine values give v[4], four the mean of v[1] and
// v[2].
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

pairresult alternate(int pairs, double (*a)(), double (*b)())
{
    std::vector<double> rates, ratios;
    for (int i = 0; i < pairs; i++) {
        double ra = a();
        double rb = b();
        rates.push_back(ra);
        ratios.push_back(ra / rb);
    }
    // The median of per-pair ratios, not a ratio of medians, so drift slower than a pair largely
    // cancels.
    return {median(rates), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end())};
}

void setcounters(benchmark::State &state, const char *name, const char *other, const pairresult &r)
{
    std::string times = std::string(name) + "_times_" + other;
    state.counters[name] = r.rate;
    state.counters[times] = r.ratio;
    state.counters[times + "_lo"] = r.lo;
    state.counters[times + "_hi"] = r.hi;
}
