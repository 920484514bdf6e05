/*
 * Reads whole-number settings from the environment, with a fallback for unset, empty or refused
 * values.
 */
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

long long settingnumber(const char *name, long long fallback, long long lo, long long hi)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // end stops at the x of "12x"; a number too large for long long sets errno.
    if (errno != 0 || *end != '\0' || value < lo || value > hi) {
        std::fprintf(stderr, "swingby: %s=%s is not a whole number from %lld to %lld; using %lld\n", name, text,
                     lo, hi, fallback);
        return fallback;
    }
    return value;
}
