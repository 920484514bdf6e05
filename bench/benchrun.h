// What the benchmarks share: the display, a run's start, the run loop for
// a while, and the median of alternating pairs.
#pragma once

#include <benchmark/benchmark.h>

void startdisplay(const char *video);

// The calling thread's processor time in seconds: every rate here is steps
// per second of it, which other programs on a loaded machine disturb far
// less than the wall clock (though a busy sibling thread of the same core
// still slows it).
double threadseconds();

// Seed 39, a random field of the given count, the probe launched.  At
// 1 planet a relaunch lands on its centre only after 5 * 10^8 steps (with
// seed 1234, after 2.4 * 10^7), where the probe rests for good, so the
// random field's figures are those of a probe that moves.
void makerun(int planets);

// Steps a second of the run loop for the given wall time, ended as SIGTERM
// would end it, and its frames a wall second.
double runloopfor(double seconds, double *frames = nullptr);

// Runs a then b, pairs times, each once a pair, and sets the counters
// name (the median of a's rates), name_times_other (the median of the
// pairs' ratios a / b) and its range, name_times_other_lo and _hi.
struct pairresult {
    double rate, ratio, lo, hi;
};
pairresult alternate(int pairs, double (*a)(), double (*b)());
void setcounters(benchmark::State &state, const char *name, const char *other, const pairresult &r);
