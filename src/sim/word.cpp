#include "word.h"

#include <cmath>

int16_t toword(double v)
{
    int32_t w;
    if (v > -2147483648.0 && v < 2147483648.0) {
        w = static_cast<int32_t>(v); // truncates; the common case, once per pixel
    } else if (std::isfinite(v)) {
        // fmod is exact, so the remainder is the true low part of the integer
        // even where the double is far beyond the range of any integer type.
        w = static_cast<int32_t>(std::fmod(std::trunc(v), 65536.0));
    } else {
        return 0;
    }
    w &= 0xffff;
    if (w >= 32768)
        w -= 65536;
    return static_cast<int16_t>(w);
}

int16_t ceilword(double v)
{
    // The ceiling by hand where it fits an int32: a call to ceil for every
    // pixel costs more than the rest of its conversion.
    if (v > -2147483648.0 && v < 2147483647.0) {
        int32_t w = static_cast<int32_t>(v);
        if (w < v)
            w++;
        return toword(w);
    }
    return toword(std::ceil(v));
}
