// Field files: the field and the start point of the current trajectory in
// 16-bit little-endian words, with no header: startx, starty, the count,
// then x, y and strength of each planet, 6 + 6n bytes (6 for a negative
// count).
#pragma once

#include <cstdint>

#include "../sim/field.h"

constexpr int fieldfilemost = 6 + 6 * maxplanets;

// The file's bytes for the current field and start point, or for a field
// image; returns their number.
int encodefield(uint8_t *out);
int encodeimage(const fieldimage &image, uint8_t *out);

// The field and start point in force, as an image.
void takefield(fieldimage &image);

// Saves a field file's bytes as the save key does: to the next name of the
// series, with its backup and its line.
void savebytes(const uint8_t *bytes, int length);

// Decodes the first length bytes of a file (bytes past the last planet do
// not matter).  Returns null, or why the bytes are no field.
const char *decodefield(const uint8_t *bytes, long length, fieldimage *image, char *why, int whysize);

// Why a file's bytes are no field file, in the words a failed load gives,
// or null.  bytes holds the first length bytes, or fieldfilemost of them
// when there are more.  The browser build exports it, so the page checks a
// dropped or linked file by these rules and no copy of them.
extern "C" const char *fieldfileproblem(const uint8_t *bytes, long length);

// Makes a decoded file the field and start point in force, the probe at
// rest there.
void applyfield(const fieldimage &image);

// The file a run starts with (SWINGBY_FIELD), loaded as the load key
// loads a typed name, but without the prompt: a bad file leaves the random
// field, with a line that says why.
void loadatstart(const char *path);

// The names of the save series: "orbsnap" and the suffix, "A" at every start
// of the program, then "B" .. "Z", "AA", "AB" .. "ZZ", "AAA" and so on.
const char *nextsavename();
void resetsavenames();

// The suffix the next save takes, for a checkpoint; one of capitals
// only, shorter than savesuffixmost, is put back.
constexpr int savesuffixmost = 16;
const char *savesuffix();
bool savesuffixresume(const char *suffix);
