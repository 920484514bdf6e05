// A flight: what a run's picture depends on besides the program itself.
// The planet count, the seed and the input in the order the run read it:
// each key with the number of steps taken since the one before, each line
// typed at the load prompt, and the first bytes of each field file a load
// read.  Replaying a flight gives its run again, pixel for pixel.
//
// The file is text, one record a line, each ended by LF or CRLF,
// documented in the README:
//
//     swingby-flight 1
//     planets 7
//     seed 4242
//     speed 2000
//     1e8480 6          (steps since the last key, in hex, then the key)
//     4d2 L
//     typed orbsnapA
//     field 36 1f2e3d4c 2c01c800...
//     end 3e8
#pragma once

#include <cstdint>

// Version 2 adds the fly: "fly" in place of a key, then the field it
// flew ("field ..."), the editor's field put in force as a load puts one.
// A flight without one is written as version 1, which version 1 reads.
constexpr int flightversion = 2;
constexpr int flykey = 256; // the key record of a fly, no key code
constexpr long flightmostkeys = 100000;
constexpr int flightmostloads = 1000;
constexpr int flightfieldmost = 126; // the most a field file takes: 6 + 6 x 20 bytes
constexpr int flightlinemost = 160;  // a typed name and its terminator
constexpr int flightwhymost = 200;
// Step counts stay below this in a flight, a checkpoint and a run, so that
// sums of a few of them never overflow.
constexpr long long steplimit = 1LL << 60;
// The longest text a flight can take; a longer file is none.
constexpr long flighttextmost = 64 + flightmostkeys * 20 + 2L * flightmostloads * (4 * flightwhymost + 16) +
                                flightmostloads * (2 * flightfieldmost + 32);

// What a record holds: a key, a line typed at the load prompt (its length,
// or the console's lineended or linetoolong), or a load's read of a field
// file (the bytes, or why the file could not be read).
enum flightkind : uint8_t { recordkey, recordline, recordfield, recordunread };

struct flightrecord {
    long long steps; // a key: steps since the key before it, or since the start
    int16_t value;   // a key: its code; a line: its length or outcome; a field: its length
    int16_t slot;    // a line, a field or why it was unread: where below
    flightkind kind;
};

struct flight {
    int16_t planets;
    uint16_t seed;
    long long speed; // SWINGBY_SPEED of the run, 0 when it went as fast as it could
    long count;
    long keys;
    flightrecord records[flightmostkeys + 2 * flightmostloads];
    int texts;
    char text[2 * flightmostloads][flightwhymost]; // typed lines and reasons
    int fields;
    uint8_t field[flightmostloads][flightfieldmost];
    long long endsteps; // steps after the last key, when the run ended
};

// The flight as text, into out; returns its length (at most flighttextmost).
long encodeflight(const flight &f, char *out);

// Reads the text of a flight file.  Returns null, or one line of why the
// text is no flight this program can play (then f holds nothing of use).
// A text longer than flighttextmost is none, whatever it holds.
const char *decodeflight(const char *text, long length, flight &f, char *why, int whysize);

// FNV-1a over the planet count, the seed and the first records of a flight,
// with the lines and bytes they hold: two flights that agree on it agree
// on their runs up to the last of those records.
uint64_t flighthash(const flight &f, long records);

// Adding to a flight as a run reads its input; false once it is full.
bool flightaddkey(flight &f, long long steps, int code);
bool flightaddline(flight &f, int outcome, const char *line);
bool flightaddfield(flight &f, const uint8_t *bytes, int length, const char *why);
