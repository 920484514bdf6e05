#include "random.h"

// A 32-bit linear congruential generator whose bits 16..30 are the output;
// the low bits of such a generator have short periods and are not used.
static uint32_t randomstate = 1;

void seedrandom(uint16_t seed)
{
    randomstate = seed;
}

int randbelow(int n)
{
    randomstate = randomstate * 1103515245u + 12345u;
    int32_t r = static_cast<int32_t>((randomstate >> 16) & 32767u);
    return r * n / 32768;
}

uint32_t randomnow()
{
    return randomstate;
}

void randomresume(uint32_t state)
{
    randomstate = state;
}
