#include "arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../display/console.h"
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

double atofvalue(const char *text, const char **end)
{
    const char *s = text;
    if (end != nullptr)
        *end = text;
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
    if (end != nullptr)
        *end = s;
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
            if (end != nullptr)
                *end = e;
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

bool planetcountnote(int argc, char **argv, char *out, int outsize)
{
    int16_t count = planetcountfor(argc, argv);
    if (argc > 2) {
        std::snprintf(out, outsize,
                      "swingby: %d arguments, but the planet count is read only from a lone one; using %d planets",
                      argc - 1, count);
        return true;
    }
    if (argc != 2)
        return false;
    const char *end = nullptr;
    double value = std::trunc(atofvalue(argv[1], &end));
    const char *rest = end;
    while (isspace(*rest))
        rest++;
    char shown[400];
    printable(argv[1], shown, sizeof shown);
    char why[600];
    if (end == argv[1]) {
        std::snprintf(why, sizeof why, "is not a number");
    } else if (*rest != '\0') {
        char after[400];
        printable(end, after, sizeof after);
        std::snprintf(why, sizeof why, "is not a number: it reads as %g up to '%s'%s", value == 0 ? 0.0 : value,
                      after, value == 0 ? ", and 0 planets means the default" : "");
    } else if (value == 0) {
        std::snprintf(why, sizeof why, "is 0 once truncated, and 0 planets means the default");
    } else if (value > maxplanets) {
        std::snprintf(why, sizeof why, "is more than the %d planets a field holds", maxplanets);
    } else {
        return false;
    }
    if (count < 0)
        std::snprintf(out, outsize, "swingby: the planet count '%s' %s; the field is empty", shown, why);
    else
        std::snprintf(out, outsize, "swingby: the planet count '%s' %s; using %d planets", shown, why, count);
    return true;
}
