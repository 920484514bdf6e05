// The screen as a PNG file's bytes: 640 x 480, 8-bit palette of the 16 EGA
// colours in index order, each pixel its colour index.  The program's own
// encoder, so every build (the browser's too) makes the same bytes of the
// same screen.
#pragma once

#include <cstdint>

// Room enough for the PNG of any screen.
constexpr long screenpngmost = 360000;

// Encodes the screen into out (size bytes); returns the length, or -1 where
// size is too small.
long screenpng(uint8_t *out, long size);
