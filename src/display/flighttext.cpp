/*
 * Turns a flight into text and back. Encoding writes a header, one line for each record in order,
 * and an end line. Decoding takes the lines one at a time through a reader and refills the flight
 * with the add functions a run uses; a typed line or a field read also needs a fitting record
 * before it. The first failure puts its reason in why, and a non-null pointer carries it up
 * through the callers.
 */
#include "flight.h"

#include <cstdio>
#include <cstring>

#include "crc32.h"

static const char hexdigits[] = "0123456789abcdef";

// Space parts the words of a line and a backslash starts an escape, so neither may stand for
// itself; with control bytes out as well, an escaped text never breaks its line.
static bool plainbyte(unsigned char c)
{
    return c > 0x20 && c < 0x7f && c != '\\';
}

// Moves the caller's out along and writes no terminator; the room is the caller's to provide.
static void puttext(char *&out, const char *text)
{
    while (*text != '\0')
        *out++ = *text++;
}

// A byte takes one character or four: a space becomes \x20.
static void putescaped(char *&out, const unsigned char *bytes, long length)
{
    for (long i = 0; i < length; i++) {
        if (plainbyte(bytes[i])) {
            *out++ = static_cast<char>(bytes[i]);
        } else {
            puttext(out, "\\x");
            *out++ = hexdigits[bytes[i] >> 4];
            *out++ = hexdigits[bytes[i] & 15];
        }
    }
}

// n must not be negative, or the remainder would index before hexdigits. The digits come out
// lowest first and are turned round: 1000 in base 16 gives 8, e, 3 and is written 3e8. The do loop
// makes 0 come out as "0".
static void putnumber(char *&out, long long n, int base)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = hexdigits[n % base];
        n /= base;
    } while (n > 0);
    while (count > 0)
        *out++ = digits[--count];
}

long encodeflight(const flight &f, char *out)
{
    char *start = out;
    char head[120];
    // A flight without a fly is one that version 1 plays, and says so.
    int version = 1;
    for (long i = 0; i < f.count; i++)
        version = f.records[i].kind == recordkey && f.records[i].value == flykey ? flightversion : version;
    std::snprintf(head, sizeof head, "swingby-flight %d\nplanets %d\nseed %u\nspeed %lld\n", version, f.planets,
                  static_cast<unsigned>(f.seed), f.speed);
    puttext(out, head);
    for (long i = 0; i < f.count; i++) {
        const flightrecord &r = f.records[i];
        // Of use only for lines and unread records; a field's slot counts in f.field instead.
        const char *text = f.text[r.slot];
        if (r.kind == recordkey) {
            putnumber(out, r.steps, 16);
            *out++ = ' ';
            unsigned char code = static_cast<unsigned char>(r.value);
            if (r.value == flykey)
                puttext(out, "fly");
            else
                putescaped(out, &code, 1);
        } else if (r.kind == recordline && i == 0) {
            // A typed line has the key that opened the prompt before it, so a line that comes
            // first is the start field's name.
            puttext(out, "startfield ");
            putescaped(out, reinterpret_cast<const unsigned char *>(text), r.value);
        } else if (r.kind == recordline) {
            // -1 and -2 are the console's lineended and linetoolong. An empty line, length 0, is
            // the bare word.
            puttext(out, r.value == -1 ? "typed-ended" : r.value == -2 ? "typed-too-long" : "typed");
            if (r.value > 0) {
                *out++ = ' ';
                putescaped(out, reinterpret_cast<const unsigned char *>(text), r.value);
            }
        } else if (r.kind == recordfield) {
            const uint8_t *bytes = f.field[r.slot];
            char line[40];
            // The check sum is padded to eight digits because readfield finds the bytes by that
            // width. An empty field has no space after it: "field 0 00000000".
            std::snprintf(line, sizeof line, "field %d %08x%s", r.value, crc32(bytes, r.value),
                          r.value > 0 ? " " : "");
            puttext(out, line);
            for (int k = 0; k < r.value; k++) {
                *out++ = hexdigits[bytes[k] >> 4];
                *out++ = hexdigits[bytes[k] & 15];
            }
        } else {
            puttext(out, "unread ");
            putescaped(out, reinterpret_cast<const unsigned char *>(text), static_cast<long>(std::strlen(text)));
        }
        *out++ = '\n';
    }
    puttext(out, "end ");
    putnumber(out, f.endsteps, 16);
    *out++ = '\n';
    return static_cast<long>(out - start);
}

static int hexvalue(char c)
{
    // strchr would find the terminator of hexdigits for '\0' and give 16. Capital digits are not
    // in the table and count as no hex.
    const char *at = c != '\0' ? std::strchr(hexdigits, c) : nullptr;
    return at == nullptr ? -1 : static_cast<int>(at - hexdigits);
}

// A whole number in the given base that is all of [s, end); -1 if it is
// none or not below most.
static long long wholenumber(const char *s, const char *end, int base, long long most)
{
    // Eighteen digits are room enough for each limit used here; in base 16 they could still
    // overflow, which the test in the loop prevents.
    if (s == end || end - s > 18)
        return -1;
    long long n = 0;
    for (; s < end; s++) {
        int d = base == 16 ? hexvalue(*s) : (*s >= '0' && *s <= '9' ? *s - '0' : -1);
        if (d < 0 || n > most / base) // not a number, or past most before it could overflow
            return -1;
        n = n * base + d;
    }
    // most itself is refused. With most 21 in base 10, "20" gives 20, while "205" stops at its
    // third digit, as 20 is more than 21 / 10.
    return n < most ? n : -1;
}

// Unescapes [s, end) into out (size bytes, terminated); its length, or -1.
static int unescape(const char *s, const char *end, char *out, int size)
{
    int n = 0;
    while (s < end) {
        int c;
        if (*s == '\\') {
            if (end - s < 4 || s[1] != 'x' || hexvalue(s[2]) < 0 || hexvalue(s[3]) < 0)
                return -1;
            c = hexvalue(s[2]) * 16 + hexvalue(s[3]);
            s += 4;
        } else if (plainbyte(static_cast<unsigned char>(*s))) {
            c = static_cast<unsigned char>(*s++);
        } else {
            return -1;
        }
        // One byte is kept for the terminator, so a size of 2 takes exactly one byte; readrecord
        // reads a key that way.
        if (n >= size - 1)
            return -1;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n;
}

namespace {

// The flight file being read, line by line.
struct reader {
    const char *at, *end; // what is left
    // The current line without its line end; reading its words does not move these.
    const char *line, *lineend;
    // Lines read so far, which is the current line's number in messages.
    long number;
    char *why;
    int whysize;
};

bool nextline(reader &r)
{
    if (r.at >= r.end)
        return false;
    r.line = r.at;
    const char *newline = static_cast<const char *>(std::memchr(r.at, '\n', static_cast<size_t>(r.end - r.at)));
    // A last line without a newline is still handed out, with lineend at end; decodeflight knows a
    // cut file by that.
    r.lineend = newline != nullptr ? newline : r.end;
    // A flight copied through a system or an editor of CRLF line ends
    // plays: a CR is never part of a record (it is written \x0d there).
    if (newline != nullptr && r.lineend > r.line && r.lineend[-1] == '\r')
        r.lineend--;
    r.at = newline != nullptr ? newline + 1 : r.end;
    r.number++;
    return true;
}

// The line's first word is word, and rest what follows it and one space.
bool begins(const reader &r, const char *word, const char **rest)
{
    size_t n = std::strlen(word);
    size_t have = static_cast<size_t>(r.lineend - r.line);
    if (have < n || std::memcmp(r.line, word, n) != 0)
        return false;
    if (have == n) {
        *rest = r.lineend;
        return true;
    }
    // The word must be whole: "typed" does not match "typed-ended", whose next byte is '-'.
    if (r.line[n] != ' ')
        return false;
    *rest = r.line + n + 1;
    return true;
}

const char *failat(reader &r, const char *what)
{
    std::snprintf(r.why, r.whysize, "line %ld: %s", r.number, what);
    return r.why;
}

// A header line "word number" with the number in lo..hi.
bool headernumber(reader &r, const char *word, long long lo, long long hi, long long *value)
{
    const char *rest;
    // Each call uses up a line, so readheader must ask in the order encodeflight writes: planets,
    // seed, speed.
    if (!nextline(r) || !begins(r, word, &rest))
        return false;
    bool negative = rest < r.lineend && *rest == '-';
    long long n = wholenumber(rest + (negative ? 1 : 0), r.lineend, 10, hi + 1);
    if (n < 0)
        return false;
    *value = negative ? -n : n;
    return *value >= lo;
}

const char *readheader(reader &r, flight &f)
{
    const char *rest;
    if (!nextline(r) || !begins(r, "swingby-flight", &rest)) {
        std::snprintf(r.why, r.whysize, "it is no flight: it does not begin with \"swingby-flight\"");
        return r.why;
    }
    // -1 for anything that is no number below 1000000, which then gets the second message; version
    // 3 gets the first.
    long long version = wholenumber(rest, r.lineend, 10, 1000000);
    if (version != 1 && version != flightversion) {
        if (version > flightversion)
            std::snprintf(r.why, r.whysize, "it is a flight of version %lld; this program plays versions 1 to %d",
                          version, flightversion);
        else
            std::snprintf(r.why, r.whysize, "its version is none this program knows (it plays versions 1 to %d)",
                          flightversion);
        return r.why;
    }
    long long planets, seed, speed;
    if (!headernumber(r, "planets", -32768, 20, &planets) || planets == 0)
        return failat(r, "a planet count from -32768 to 20, not 0, was expected (\"planets 5\")");
    if (!headernumber(r, "seed", 0, 65535, &seed))
        return failat(r, "a seed from 0 to 65535 was expected (\"seed 4242\")");
    if (!headernumber(r, "speed", 0, 1000000000000LL, &speed))
        return failat(r, "a speed in steps a second was expected (\"speed 0\")");
    // Stored only once all three are good; their ranges make the narrowing lossless.
    f.planets = static_cast<int16_t>(planets);
    f.seed = static_cast<uint16_t>(seed);
    f.speed = speed;
    return nullptr;
}

const char *readfield(reader &r, flight &f, const char *rest)
{
    const char *space = static_cast<const char *>(std::memchr(rest, ' ', static_cast<size_t>(r.lineend - rest)));
    long long length = space != nullptr ? wholenumber(rest, space, 10, flightfieldmost + 1) : -1;
    // The bytes follow the check sum after a space; an empty file has none.
    const char *hex = nullptr;
    // The space and eight digits of the check sum make 9 characters; with bytes, a second space
    // follows at 9 and the hex starts at 10.
    if (space != nullptr && r.lineend - space == 9)
        hex = r.lineend;
    else if (space != nullptr && r.lineend - space > 10 && space[9] == ' ')
        hex = space + 10;
    // Two digits a byte. This test bounds the loop below: length is at most flightfieldmost, so
    // bytes has room, and the digits all lie within the line.
    if (length < 0 || hex == nullptr || r.lineend - hex != 2 * length)
        return failat(r, "the field in it is damaged (its length and bytes disagree)");
    long long crc = wholenumber(space + 1, space + 9, 16, 1LL << 32);
    uint8_t bytes[flightfieldmost];
    for (int i = 0; i < length; i++) {
        int hi = hexvalue(hex[2 * i]), lo = hexvalue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return failat(r, "the field in it is damaged (a byte is no hex)");
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // The test for -1 comes before the cast, which would turn it into 0xffffffff, a possible check
    // sum.
    if (crc < 0 || static_cast<uint32_t>(crc) != crc32(bytes, static_cast<int>(length)))
        return failat(r, "the field in it is damaged (its check sum does not match)");
    if (!flightaddfield(f, bytes, static_cast<int>(length), nullptr))
        return failat(r, "it loads more fields than a flight holds");
    return nullptr;
}

const char *readrecord(reader &r, flight &f, long long &total)
{
    const char *rest;
    // The record before decides whether a typed line or a field may stand here. It is looked at
    // before anything is added.
    const flightrecord *last = f.count > 0 ? &f.records[f.count - 1] : nullptr;
    if (begins(r, "typed", &rest) || begins(r, "typed-ended", &rest) || begins(r, "typed-too-long", &rest)) {
        if (last == nullptr || last->kind != recordkey)
            return failat(r, "a typed line without the key that opened the prompt");
        // Byte 5 follows "typed". For the bare word it is the line end itself, still inside the
        // text because decodeflight lets no line without one come here. After a '-', 'e' means
        // typed-ended and anything else typed-too-long.
        int outcome = r.line[5] != '-' ? 0 : r.line[6] == 'e' ? -1 : -2;
        char line[flightlinemost];
        // The outcomes below 0 carry no text, and line stays unset for them; flightaddline copies
        // from it only for a length above 0.
        if (outcome < 0 && rest != r.lineend)
            return failat(r, "text after a prompt that took none");
        if (outcome == 0 && (outcome = unescape(rest, r.lineend, line, sizeof line)) < 0)
            return failat(r, "the typed line is longer than 159 bytes or badly escaped");
        if (!flightaddline(f, outcome, line))
            return failat(r, "it loads more fields than a flight holds");
        return nullptr;
    }
    if (begins(r, "startfield", &rest)) {
        char name[flightlinemost];
        int n = unescape(rest, r.lineend, name, sizeof name);
        if (f.count != 0 || n <= 0)
            return failat(r, "a start field's name, escaped, comes first of all records");
        // Cannot fail, as the flight is still empty. The name is kept as a line of positive
        // length, so the field or unread record after it passes the test below.
        flightaddline(f, n, name);
        return nullptr;
    }
    if (begins(r, "field", &rest) || begins(r, "unread", &rest)) {
        bool flown = last != nullptr && last->kind == recordkey && last->value == flykey;
        // A line of length 0 or less named no file, so no read can follow it.
        if (!flown && (last == nullptr || last->kind != recordline || last->value <= 0))
            return failat(r, "a field read without a name typed for it");
        // The first letter is enough to tell "field" from "unread" here.
        if (flown && r.line[0] != 'f')
            return failat(r, "a fly without its field");
        if (r.line[0] == 'f')
            return readfield(r, f, rest);
        char why[flightwhymost];
        // The length -1 makes flightaddfield keep why as the reason, in a slot of the same size as
        // this buffer.
        if (unescape(rest, r.lineend, why, sizeof why) < 0 || !flightaddfield(f, nullptr, -1, why))
            return failat(r, "a badly escaped reason, or more loads than a flight holds");
        return nullptr;
    }
    const char *space =
        static_cast<const char *>(std::memchr(r.line, ' ', static_cast<size_t>(r.lineend - r.line)));
    // What is left can only be a key. In "1e8480 6" the steps are 2000000 and the key is '6'.
    if (space == nullptr || *r.line == '-')
        return failat(r, *r.line == '-' ? "steps out of order (a negative count)" : "no record of a flight");
    long long steps = wholenumber(r.line, space, 16, steplimit);
    char code[2];
    // A key is one plain byte or an escape of four characters, so the three letters of fly cannot
    // be mistaken for one.
    bool fly = r.lineend - space == 4 && std::memcmp(space + 1, "fly", 3) == 0;
    if (fly)
        code[0] = 0;
    if (steps < 0 || (!fly && unescape(space + 1, r.lineend, code, sizeof code) != 1))
        return failat(r, "no record of a flight (a key is steps in hex, a space and the key)");
    // Both are below steplimit, 2^60, so the sum cannot overflow before it is tested.
    total += steps;
    if (total >= steplimit)
        return failat(r, "more steps than any run takes");
    if (!flightaddkey(f, steps, fly ? flykey : static_cast<unsigned char>(code[0]))) {
        std::snprintf(r.why, r.whysize, "it holds more than %ld keys, the most a flight holds", flightmostkeys);
        return r.why;
    }
    return nullptr;
}

} // namespace

const char *decodeflight(const char *text, long length, flight &f, char *why, int whysize)
{
    // The add functions append at these counts, so they must be 0 before the first record; older
    // texts and bytes stay in the arrays but no record points to them.
    f.count = f.keys = f.texts = f.fields = 0;
    f.endsteps = 0;
    if (length > flighttextmost) {
        std::snprintf(why, whysize, "it is %ld bytes long, more than any flight (%ld at most)", length,
                      flighttextmost);
        return why;
    }
    reader r = {text, text + length, text, text, 0, why, whysize};
    if (readheader(r, f) != nullptr)
        return why;
    // Steps from the start to the last key read. Keys at 1e8480 and 4d2 and "end 3e8" make 2000000
    // + 1234 + 1000 = 2003234 steps, and that whole sum must stay below steplimit.
    long long total = 0;
    while (nextline(r)) {
        // Every line of a flight ends with a line end: a last one without
        // it was cut off.
        if (r.lineend == r.end) {
            std::snprintf(why, whysize, "it is cut short after line %ld", r.number - 1);
            return why;
        }
        const char *rest;
        if (begins(r, "end", &rest)) {
            long long steps = wholenumber(rest, r.lineend, 16, steplimit);
            if (steps < 0 || total + steps >= steplimit)
                return failat(r, "the end needs the steps after the last key, in hex (\"end 3e8\")");
            f.endsteps = steps;
            // Even an empty line after the end line is refused.
            if (r.at != r.end)
                return failat(r, "more after the end line");
            return nullptr;
        }
        if (readrecord(r, f, total) != nullptr)
            return why;
    }
    // The lines ran out, each of them whole, before an end line came; an empty list of records
    // ends here too.
    std::snprintf(why, whysize, "it is cut short: no end line after line %ld", r.number);
    return why;
}
