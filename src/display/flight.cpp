#include "flight.h"

#include <cstdio>
#include <cstring>

bool flightaddkey(flight &f, long long steps, int code)
{
    if (f.keys >= flightmostkeys)
        return false;
    f.records[f.count++] = {steps, static_cast<int16_t>(code & 255), 0, recordkey};
    f.keys++;
    return true;
}

bool flightaddline(flight &f, int outcome, const char *line)
{
    if (f.texts >= 2 * flightmostloads)
        return false;
    // A name given at the start may be longer than a typed one: it is kept
    // as far as a typed one goes.
    if (outcome >= flightlinemost)
        outcome = flightlinemost - 1;
    if (outcome > 0)
        std::memcpy(f.text[f.texts], line, static_cast<size_t>(outcome));
    f.text[f.texts][outcome > 0 ? outcome : 0] = '\0';
    f.records[f.count++] = {0, static_cast<int16_t>(outcome), static_cast<int16_t>(f.texts++), recordline};
    return true;
}

bool flightaddfield(flight &f, const uint8_t *bytes, int length, const char *why)
{
    if (length < 0) {
        if (f.texts >= 2 * flightmostloads)
            return false;
        std::snprintf(f.text[f.texts], sizeof f.text[0], "%s", why);
        f.records[f.count++] = {0, 0, static_cast<int16_t>(f.texts++), recordunread};
        return true;
    }
    if (f.fields >= flightmostloads || length > flightfieldmost)
        return false;
    std::memcpy(f.field[f.fields], bytes, static_cast<size_t>(length));
    f.records[f.count++] = {0, static_cast<int16_t>(length), static_cast<int16_t>(f.fields++), recordfield};
    return true;
}
