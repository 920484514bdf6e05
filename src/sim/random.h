// The program's one pseudo-random generator.
#pragma once

#include <cstdint>

// Seeds the generator; the whole sequence follows from this one value.
void seedrandom(uint16_t seed);

// The next value of the generator scaled to 0..n-1: r * n / 32768 in 32-bit
// integer arithmetic, r being the generator's next value 0..32767.
int randbelow(int n);

// The generator's whole state, for a checkpoint, and that state put back.
uint32_t randomnow();
void randomresume(uint32_t state);
