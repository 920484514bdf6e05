// The console font: 8 x 16 glyphs indexed by Latin-1 code, the top row
// first, the leftmost pixel in the high bit.  Generated at build time.
#pragma once

#include <cstdint>

extern const uint8_t consolefont[256][16];
