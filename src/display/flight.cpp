/*
 * Hashes a flight up to a given record and appends records to its fixed arrays. A key lives in its
 * record alone; a line, a reason or a field's bytes go into text or field, and the record's slot
 * says where. The hash follows the slots to the contents. An add that returns false has changed
 * nothing.
 */
#include "flight.h"

#include <cstdio>
#include <cstring>

#include "lebytes.h"

namespace {

struct fnv {
    uint64_t h = 14695981039346656037ull;
    void add(const void *bytes, size_t n)
    {
        const uint8_t *b = static_cast<const uint8_t *>(bytes);
        for (size_t i = 0; i < n; i++)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    // Eight bytes whatever the type of v, so the width of a member does not change the hash.
    void number(long long v)
    {
        uint8_t b[8];
        lewriter{b}.number(static_cast<unsigned long long>(v), 8);
        add(b, sizeof b);
    }
};

} // namespace

uint64_t flighthash(const flight &f, long records)
{
    // speed and endsteps stay out: flights that differ only in pace or in where they end still
    // agree.
    fnv h;
    h.number(f.planets);
    h.number(f.seed);
    for (long i = 0; i < records && i < f.count; i++) {
        const flightrecord &r = f.records[i];
        h.number(r.kind);
        h.number(r.steps);
        h.number(r.value);
        if (r.kind == recordline || r.kind == recordunread)
            h.add(f.text[r.slot], std::strlen(f.text[r.slot]));
        else if (r.kind == recordfield)
            h.add(f.field[r.slot], static_cast<size_t>(r.value));
    }
    return h.h;
}

bool flightaddkey(flight &f, long long steps, int code)
{
    if (f.keys >= flightmostkeys)
        return false;
    // Masking makes a code one byte, so -1 is kept as 255; flykey, 256, would become 0 and is let
    // past the mask.
    f.records[f.count++] = {steps, static_cast<int16_t>(code == flykey ? code : code & 255), 0, recordkey};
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
    // The outcomes -1 and -2 take a slot too, holding an empty text.
    f.text[f.texts][outcome > 0 ? outcome : 0] = '\0';
    f.records[f.count++] = {0, static_cast<int16_t>(outcome), static_cast<int16_t>(f.texts++), recordline};
    return true;
}

bool flightaddfield(flight &f, const uint8_t *bytes, int length, const char *why)
{
    // A negative length means the file was unread: the reason goes into text, and so counts
    // against the limit of texts, not of fields.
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
