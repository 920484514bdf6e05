// Conversion of doubles to the program's 16-bit integers.
#pragma once

#include <cmath>
#include <cstdint>

// The low 16 bits of w as a signed value.
inline int16_t lowword(int32_t w)
{
    w &= 0xffff;
    if (w >= 32768)
        w -= 65536;
    return static_cast<int16_t>(w);
}

// Values outside the int32 range, where a plain conversion is undefined.
int16_t towordbeyond(double v);

// Truncates toward zero and keeps the low 16 bits as a signed value, the
// way a 16-bit machine stores a converted double: 65636.3 becomes 100 and
// -1.5 becomes -1.  Values beyond every integer type keep their low 16 bits
// too (all of them zero once the value is a multiple of 65536); infinities
// and NaN, which have no low bits, give 0.
//
// Inline, with the ceiling by hand, because the trail pixel of every step
// takes three of these: an out-of-line call or a call to ceil costs more
// than the rest of the conversion.
inline int16_t toword(double v)
{
    if (v > -2147483648.0 && v < 2147483648.0)
        return lowword(static_cast<int32_t>(v)); // truncates
    return towordbeyond(v);
}

// The ceiling first, then as toword: 100.2 gives 101, -0.5 gives 0.
inline int16_t ceilword(double v)
{
    if (v > -2147483648.0 && v < 2147483647.0) {
        int32_t w = static_cast<int32_t>(v);
        if (w < v)
            w++;
        return lowword(w);
    }
    return toword(std::ceil(v));
}
