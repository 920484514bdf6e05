// The run's flight, kept where the run reads its input: the keyboard (each
// key with the step count at which it is read), the load prompt (the typed
// line) and the load (a field file's first bytes).  Recording adds each of
// them to the flight; replaying hands them out of it instead of reading.
#pragma once

#include "flight.h"

// The one flight of the run: the one being played, and the one recorded.
extern flight runflight;

// Neither playing nor recording, as the display starts.
void resetflight();

// Plays runflight (decoded, its header in force): from now on keys, lines
// and fields come from it and none from the user (whose keys are dropped).
// Where keys come from a person, the run goes on live once the flight is
// over, and taken() is called then; where they are a script (headless),
// the run ends there.
void replayflight(void (*taken)());
bool flightplaying();
// Whether the replay goes on live after the flight: someone watches it.
bool flightwatched();

// Records from now on into runflight (its header set by the caller).  save
// is called on the program's thread, between steps, once records are a few
// seconds old and unsaved.  Null records nothing.
void recordflight(void (*save)());

// The flight recorded so far, now being the steps taken, as text into out
// (flighttextmost bytes), and its length.  At the quit the key that ended the run is left out: the
// flight ends where it was read, so a replay can go on from there.
long flightsofar(char *out, bool atquit, long long now);
void flightsaved();

// Ends the run after this many steps (SWINGBY_UNTIL), 0 for never.
void flightuntil(long long steps);
long long flightlaststep();

// The flight's place in a run, for a checkpoint: the records read so far
// (played, or recorded live), the step of the last key, and the hash of the
// flight to there.  False where the run keeps no flight to replay.
struct flightplace {
    long records;
    long long last;
    uint64_t prefix;
};
bool flightnow(flightplace &place);
// While playing, goes on from a place taken at step taken: null, or why the
// flight played is not the one of the place.
const char *flightresume(const flightplace &place, long long taken);

// For the keyboard: the steps until the flight's next key, its end or the
// last step (0: a key is waiting now), or keysanytime where the flight has
// no say; then the key, from the flight or from live(), recorded.
long long flightsteps(long long taken);
int flightkey(long long taken, int (*live)());
// Between batches of steps: saves a recording whose records are old enough.
void flightbatch();

// For the load prompt: true, with the flight's line (or lineended,
// linetoolong) in *n and buf, while it plays; then the line read live.
bool flightline(char *buf, int size, int *n);
void flightlineread(int n, const char *buf);

// For the load: true, with the flight's bytes (or -1 and why) in *length,
// while it plays; then what a read of the file gave.  The start field's name
// (SWINGBY_FIELD) is kept as its line.
bool flightfield(uint8_t *bytes, long size, long *length, char *why, int whysize);
void flightfieldread(const uint8_t *bytes, long length, const char *why);
const char *flightstartfield();
