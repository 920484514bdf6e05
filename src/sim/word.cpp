#include "word.h"

int16_t towordbeyond(double v)
{
    if (!std::isfinite(v))
        return 0;
    // fmod is exact, so the remainder is the true low part of the integer
    // even where the double is far beyond the range of any integer type.
    return lowword(static_cast<int32_t>(std::fmod(std::trunc(v), 65536.0)));
}
