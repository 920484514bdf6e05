/*
 * Looks up environment variables through a chain: settingnumber and settingchoice call
 * settingtext, which turns an empty text into null, and that calls settingtextorempty, the one
 * place that reads the environment.
 */
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../display/console.h"

long long settingnumber(const char *name, long long fallback, long long lo, long long hi,
                        const char *fallbackwords)
{
    const char *text = settingtext(name);
    if (text == nullptr)
        return fallback;
    char *end = nullptr;
    // strtoll leaves an older errno in place when it succeeds, so a stale value would refuse a
    // good number.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // *end catches both a tail, as in "20x", and text without any digits, where end stays at the
    // start.
    if (errno != 0 || *end != '\0' || value < lo || value > hi) {
        char words[64];
        if (fallbackwords == nullptr)
            std::snprintf(words, sizeof words, "%lld", fallback);
        warn("%s=%s is not a whole number from %lld to %lld; using %s", name, text, lo, hi,
             fallbackwords == nullptr ? words : fallbackwords);
        return fallback;
    }
    return value;
}

int settingchoice(const char *name, const char *const *choices, int count, int fallback)
{
    const char *text = settingtext(name);
    if (text == nullptr)
        return fallback;
    for (int i = 0; i < count; i++)
        if (std::strcmp(text, choices[i]) == 0)
            return i;
    char listed[400] = "";
    for (int i = 0; i < count; i++) {
        // Each choice brings its separator in front, so "0" and "1" give " 0 or 1"; a list too
        // long is cut.
        size_t at = std::strlen(listed);
        std::snprintf(listed + at, sizeof listed - at, "%s %s",
                      i == 0           ? ""
                      : i + 1 == count ? " or"
                                       : ",",
                      choices[i]);
    }
    warn("%s=%s is none of%s; using %s", name, text, listed, choices[fallback]);
    return fallback;
}

const char *settingtext(const char *name)
{
    const char *text = settingtextorempty(name);
    return text == nullptr || *text == '\0' ? nullptr : text;
}

const char *settingtextorempty(const char *name)
{
    return std::getenv(name);
}
