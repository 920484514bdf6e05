#include "word.h"

#include <cmath>

int16_t toword(double v)
{
    if (!std::isfinite(v))
        return 0;
    // fmod is exact, so the remainder is the true low part of the integer
    // even where the double is far beyond the range of any integer type.
    double low = std::fmod(std::trunc(v), 65536.0);
    int32_t w = static_cast<int32_t>(low) & 0xffff;
    if (w >= 32768)
        w -= 65536;
    return static_cast<int16_t>(w);
}

int16_t ceilword(double v)
{
    return toword(std::ceil(v));
}
