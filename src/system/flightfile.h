// Flight files: SWINGBY_REPLAY plays one, SWINGBY_RECORD writes one.
#pragma once

#include <cstdint>

// Reads SWINGBY_REPLAY's flight and starts playing it: true when the run
// plays it, its planet count and seed in force.  A flight that cannot be
// read or is none gets one line that says why, and the run goes on as if
// none were given.
bool startreplay();

// Records the run to SWINGBY_RECORD's path, if set: written every few
// seconds while it runs, through the atomic replace, and at the end.
// endrecording is false when the last write failed: the flight on disk, if
// any, is not the whole run.
void startrecording(int16_t planets, uint16_t seed, long long speed);
bool endrecording();
