// Checkpoints: what a run's picture and its further course depend on, at a
// point between two batches of the run loop's steps, so that a replay of
// the same flight can start there instead of at its first step (the page's
// rewind does, to show any step of a long flight at once).
//
// With SWINGBY_CHECKPOINT_STEPS=n, a run that keeps a flight (one recorded
// or replayed) takes one every n steps, and every 2n once it has taken 64,
// every 4n after 128 of those, and so on, so that those worth keeping stay
// few; each goes to the display (eventcheckpoint) and, with
// SWINGBY_CHECKPOINTS=dir, into dir/STEP.checkpoint (n is then 2^21 unless
// set).  SWINGBY_RESUME=file starts the replay of SWINGBY_REPLAY at the
// checkpoint in file, if it is one of that flight.
//
// The bytes, version 2, little-endian, checkpointsize of them:
//
//     "swingbyc", the version (4 bytes)
//     the steps taken, the steps before a key may next wait (8 bytes each)
//     the flight's records read, the step of its last key, the hash of it
//       to there (flighthash) (8 bytes each)
//     the generator's state (4)
//     the probe: x, y, vx, vy, ax, ay, dt, ddx, ddy, ddr as IEEE doubles
//       (8 each), startx, starty (2 each)
//     the planet count and each slot's x, y and strength (2 each)
//     the save series' suffix, padded with NULs (16)
//     the text cursor's column and row (2 each), the drawing colour (1)
//     the screen, row by row, two pixels a byte, the left one high
//     the CRC-32 of all the bytes before it (4)
//
// Version 1 had no check sum, and held the steps since the last time-lapse
// frame after the steps before a key; those are the steps taken modulo the
// frames' spacing in force, in any run, and are no longer kept.  A
// checkpoint is taken only where every count in it is below steplimit, and
// one read is put in force only where each of its fields is in its range
// and agrees with the flight played: any other gets one line, and the
// replay starts at its start.
#pragma once

#include <cstdint>

#include "../display/graphics.h"
#include "../sim/field.h"

constexpr long checkpointsize =
    12 + 5 * 8 + 4 + 10 * 8 + 2 * 2 + 2 + maxplanets * 6 + 16 + 2 * 2 + 1 + screenwidth * screenheight / 2 + 4;

// Once, before the run loop's first step: reads the settings and, given
// SWINGBY_RESUME, resumes there; true when the run goes on from a
// checkpoint, its field drawn.
bool startcheckpoints();

// Between two batches: takes the checkpoint that is due now.
void checkpointhere();

// The most steps a batch may take so that it ends at the next checkpoint.
long long checkpointbatch(long long most);

// Puts the checkpoint of these bytes in force while a flight plays: null,
// or one line of why it cannot be (then nothing has changed).
const char *resumecheckpoint(const uint8_t *bytes, long length);
