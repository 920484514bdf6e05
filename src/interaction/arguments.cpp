#include "arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../sim/field.h"
#include "../sim/word.h"

static bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

static bool isspace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

double atofvalue(const char *s)
{
    while (isspace(*s))
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';

    // The significant digits, leading zeros dropped, and the power of ten
    // that scales them.  Beyond what decides the rounding of any double, one
    // sticky '1' stands for all further non-zero digits.
    constexpr int keep = 800;
    char digits[keep + 1];
    int count = 0;
    bool sticky = false;
    long scale = 0;
    bool anydigit = false;
    for (; isdigit(*s); s++) {
        anydigit = true;
        if (count == 0 && *s == '0')
            continue;
        if (count < keep) {
            digits[count++] = *s;
        } else {
            sticky = sticky || *s != '0';
            scale++;
        }
    }
    if (*s == '.') {
        for (s++; isdigit(*s); s++) {
            anydigit = true;
            if (count == 0 && *s == '0') {
                scale--;
            } else if (count < keep) {
                digits[count++] = *s;
                scale--;
            } else {
                sticky = sticky || *s != '0';
            }
        }
    }
    if (!anydigit)
        return 0;
    if (*s == 'e' || *s == 'E') {
        const char *e = s + 1;
        bool down = false;
        if (*e == '+' || *e == '-')
            down = *e++ == '-';
        if (isdigit(*e)) {
            long power = 0;
            for (; isdigit(*e); e++)
                if (power < 100000) // far past where every double is 0 or infinite
                    power = power * 10 + (*e - '0');
            scale += down ? -power : power;
        }
    }
    if (count == 0)
        return negative ? -0.0 : 0.0;
    if (sticky) {
        digits[count++] = '1';
        scale--;
    }
    // Only digits, a sign and an exponent reach strtod, so it rounds the
    // decimal correctly without its other syntax coming into play.
    char plain[keep + 32];
    std::snprintf(plain, sizeof plain, "%s0.%.*se%ld", negative ? "-" : "", count, digits, scale + count);
    return std::strtod(plain, nullptr);
}

int16_t planetcountfor(int argc, char **argv)
{
    int16_t count = 0;
    if (argc == 2) {
        double t = std::trunc(atofvalue(argv[1]));
        // The field has maxplanets slots, so larger counts (however large)
        // are capped; negative ones keep their value as far as 16 bits hold it.
        if (t > maxplanets)
            count = maxplanets;
        else if (t < -32768)
            count = -32768;
        else
            count = toword(t);
    }
    if (count == 0)
        count = 5;
    return count;
}
