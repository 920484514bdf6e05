#include "checkpoint.h"

#include <cstdio>
#include <cstring>

#include "../display/console.h"
#include "../display/events.h"
#include "../display/flightlog.h"
#include "../display/keyboard.h"
#include "../display/textscreen.h"
#include "../sim/probe.h"
#include "../sim/random.h"
#include "../system/files.h"
#include "../system/settings.h"
#include "../system/status.h"
#include "fieldfile.h"

namespace {

constexpr char magic[8] = {'s', 'w', 'i', 'n', 'g', 'b', 'y', 'c'};
constexpr uint32_t version = 1;
// Past this many at one spacing, the spacing doubles.
constexpr long long mostkept = 64;
constexpr long long defaultevery = 1LL << 21;

long long every;   // 0: no checkpoints
long long spacing; // the steps between those worth keeping now
long long nextat;  // the step of the next one
const char *folder;

uint8_t bytes[checkpointsize];

struct writer {
    uint8_t *at;
    void number(unsigned long long v, int n)
    {
        for (int i = 0; i < n; i++)
            *at++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void real(double v)
    {
        unsigned long long u;
        std::memcpy(&u, &v, sizeof u);
        number(u, 8);
    }
};

struct reader {
    const uint8_t *at;
    unsigned long long number(int n)
    {
        unsigned long long v = 0;
        for (int i = 0; i < n; i++)
            v |= static_cast<unsigned long long>(*at++) << (8 * i);
        return v;
    }
    long long whole()
    {
        return static_cast<long long>(number(8));
    }
    int16_t word()
    {
        return static_cast<int16_t>(static_cast<uint16_t>(number(2)));
    }
    double real()
    {
        unsigned long long u = number(8);
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
};

double *probedoubles(proberecord &p, int i)
{
    double *const all[] = {&p.x, &p.y, &p.vx, &p.vy, &p.ax, &p.ay, &p.dt, &p.ddx, &p.ddy, &p.ddr};
    return all[i];
}

long encode(long long sinceframe, const flightplace &place)
{
    writer w{bytes};
    std::memcpy(w.at, magic, sizeof magic);
    w.at += sizeof magic;
    w.number(version, 4);
    keyboardplace keys = keyboardnow();
    w.number(static_cast<unsigned long long>(keys.taken), 8);
    w.number(static_cast<unsigned long long>(keys.untilkey), 8);
    w.number(static_cast<unsigned long long>(sinceframe), 8);
    w.number(static_cast<unsigned long long>(place.records), 8);
    w.number(static_cast<unsigned long long>(place.last), 8);
    w.number(place.prefix, 8);
    w.number(randomnow(), 4);
    for (int i = 0; i < 10; i++)
        w.real(*probedoubles(probe, i));
    w.number(static_cast<uint16_t>(probe.startx), 2);
    w.number(static_cast<uint16_t>(probe.starty), 2);
    w.number(static_cast<uint16_t>(planetcount), 2);
    for (int i = 0; i < maxplanets; i++) {
        w.number(static_cast<uint16_t>(planetx[i]), 2);
        w.number(static_cast<uint16_t>(planety[i]), 2);
        w.number(static_cast<uint16_t>(planetgm[i]), 2);
    }
    char suffix[savesuffixmost] = {};
    std::strncpy(suffix, savesuffix(), sizeof suffix - 1);
    std::memcpy(w.at, suffix, sizeof suffix);
    w.at += sizeof suffix;
    textcursor cursor = textcursornow();
    w.number(static_cast<unsigned>(cursor.column), 2);
    w.number(static_cast<unsigned>(cursor.row), 2);
    w.number(static_cast<unsigned>(getcolor()), 1);
    const uint8_t *pixel = &screen[0][0];
    for (long i = 0; i < screenwidth * screenheight / 2; i++, pixel += 2)
        *w.at++ = static_cast<uint8_t>((pixel[0] & 15) << 4 | (pixel[1] & 15));
    return static_cast<long>(w.at - bytes);
}

// Puts the checkpoint in bytes in force; null, or why it cannot be (then
// nothing has changed).
const char *resume(long length, long long &sinceframe)
{
    if (length != checkpointsize || std::memcmp(bytes, magic, sizeof magic) != 0)
        return "it is no checkpoint";
    reader r{bytes + sizeof magic};
    if (r.number(4) != version)
        return "it is a checkpoint of another version";
    keyboardplace keys;
    keys.taken = r.whole();
    keys.untilkey = r.whole();
    long long frame = r.whole();
    flightplace place;
    place.records = static_cast<long>(r.whole());
    place.last = r.whole();
    place.prefix = r.number(8);
    uint32_t generator = static_cast<uint32_t>(r.number(4));
    proberecord p = probe;
    for (int i = 0; i < 10; i++)
        *probedoubles(p, i) = r.real();
    p.startx = r.word();
    p.starty = r.word();
    int16_t count = r.word();
    const uint8_t *slots = r.at;
    r.at += 6 * maxplanets;
    char suffix[savesuffixmost];
    std::memcpy(suffix, r.at, sizeof suffix);
    r.at += sizeof suffix;
    textcursor cursor;
    cursor.column = r.word();
    cursor.row = r.word();
    int colour = static_cast<int>(r.number(1));
    if (keys.taken < 0 || frame < 0 || place.records < 0 || place.last < 0 || place.last > keys.taken ||
        count > maxplanets || !textcursorfits(cursor) || colour > 15)
        return "it is no checkpoint";
    long long until = flightlaststep();
    if (until > 0 && keys.taken > until)
        return "it is past the last step";
    // The flight last, since it is the one that changes as it checks.
    char kept[savesuffixmost];
    std::strcpy(kept, savesuffix());
    if (!savesuffixresume(suffix))
        return "it is no checkpoint";
    if (const char *why = flightresume(place, keys.taken)) {
        savesuffixresume(kept);
        return why;
    }
    keyboardresume(keys);
    sinceframe = frame;
    randomresume(generator);
    probe = p;
    planetcount = count;
    reader planets{slots};
    for (int i = 0; i < maxplanets; i++) {
        planetx[i] = planets.word();
        planety[i] = planets.word();
        planetgm[i] = planets.word();
    }
    planetschanged();
    textcursorresume(cursor);
    setcolor(colour);
    uint8_t *pixel = &screen[0][0];
    for (long i = 0; i < screenwidth * screenheight / 2; i++, pixel += 2) {
        pixel[0] = static_cast<uint8_t>(r.at[i] >> 4);
        pixel[1] = static_cast<uint8_t>(r.at[i] & 15);
    }
    statusplanets(planetcount);
    return nullptr;
}

bool resumegiven(long long &sinceframe)
{
    const char *path = settingtext("SWINGBY_RESUME");
    if (path == nullptr)
        return false;
    char why[300];
    // One byte more than a checkpoint takes shows a file that is too long.
    static uint8_t read[checkpointsize + 1];
    long length = readfilestart(path, read, sizeof read, why, sizeof why);
    const char *problem = why;
    if (length >= 0) {
        std::memcpy(bytes, read, static_cast<size_t>(length < checkpointsize ? length : checkpointsize));
        problem = resume(length, sinceframe);
    }
    if (problem == nullptr)
        return true;
    char name[800];
    printable(path, name, sizeof name);
    std::fprintf(stderr, "swingby: cannot resume from %s: %s; the replay starts at its start\n", name, problem);
    return false;
}

void spacefrom(long long taken)
{
    spacing = every;
    while (spacing > 0 && taken / spacing >= mostkept)
        spacing *= 2;
    nextat = every > 0 ? (taken / spacing + 1) * spacing : 0;
}

} // namespace

bool startcheckpoints(long long &sinceframe)
{
    folder = settingtext("SWINGBY_CHECKPOINTS");
    every = settingnumber("SWINGBY_CHECKPOINT_STEPS", folder != nullptr ? defaultevery : 0, 0, 1LL << 50);
    bool resumed = resumegiven(sinceframe);
    spacefrom(stepcount());
    return resumed;
}

void checkpointhere(long long sinceframe)
{
    long long taken = stepcount();
    flightplace place;
    if (every == 0 || taken < nextat)
        return;
    spacefrom(taken);
    if (!flightnow(place))
        return;
    long length = encode(sinceframe, place);
    eventcheckpoint(bytes, length, taken, spacing);
    if (folder == nullptr)
        return;
    char path[4200];
    char why[200];
    std::snprintf(path, sizeof path, "%s/%lld.checkpoint", folder, taken);
    if (!replacefile(path, bytes, length, why, sizeof why)) {
        char name[sizeof path * 4];
        printable(path, name, sizeof name);
        std::fprintf(stderr, "swingby: cannot write the checkpoint %s: %s\n", name, why);
        folder = nullptr;
    }
}

long long checkpointbatch(long long most)
{
    if (every == 0)
        return most;
    long long left = nextat - stepcount();
    return left > 0 && left < most ? left : most;
}
