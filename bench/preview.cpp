// The field editor's preview: the picture after a change (the screen
// cleared, the path's first 10,000 steps, the field and the marks), and
// the whole path, up to 100,000 steps or its first escape, at 1, 5 and 20
// planets.  Times are wall times of one picture each, as the user waits
// for it; the counters say how many steps the path took.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "benchrun.h"
#include "display/graphics.h"
#include "editor/editdraw.h"

namespace {

editor e;
preview p;

// A field whose path stays for all 100,000 steps: planets of strength 0
// in a row, the start point below them at rest; every step computes every
// planet all the same.
void start(int planets)
{
    startdisplay("headless");
    makerun(planets);
    fieldimage field;
    field.startx = 320;
    field.starty = 400;
    field.count = static_cast<int16_t>(planets);
    for (int i = 0; i < planets; i++) {
        field.x[i] = static_cast<int16_t>(100 + 25 * i);
        field.y[i] = static_cast<int16_t>(100 + 13 * i);
        field.gm[i] = 0;
    }
    editbegin(e, field);
}

void previewafterchange(benchmark::State &state)
{
    start(static_cast<int>(state.range(0)));
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        editdrawchange(e, p);
    state.counters["steps"] = static_cast<double>(p.steps);
    closegraph();
}

void previewwhole(benchmark::State &state)
{
    start(static_cast<int>(state.range(0)));
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
        editdrawchange(e, p);
        while (editdrawmore(e, p, previewfirst)) {
        }
    }
    state.counters["steps"] = static_cast<double>(p.steps);
    closegraph();
}

double least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}
double most(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

// Both measures take the same planet counts and statistics.
void previewsettings(benchmark::internal::Benchmark *b)
{
    b->Arg(1)
        ->Arg(5)
        ->Arg(20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(11)
        ->ReportAggregatesOnly()
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
}

} // namespace

BENCHMARK(previewafterchange)->Apply(previewsettings);
BENCHMARK(previewwhole)->Apply(previewsettings);
