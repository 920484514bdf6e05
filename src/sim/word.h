// Conversion of doubles to the program's 16-bit integers.
#pragma once

#include <cstdint>

// Truncates toward zero and keeps the low 16 bits as a signed value, the
// way a 16-bit machine stores a converted double: 65636.3 becomes 100 and
// -1.5 becomes -1.  Values beyond every integer type keep their low 16 bits
// too (all of them zero once the value is a multiple of 65536); infinities
// and NaN, which have no low bits, give 0.
int16_t toword(double v);

// The ceiling first, then as toword: 100.2 gives 101, -0.5 gives 0.
int16_t ceilword(double v);
