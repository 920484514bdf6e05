/*
 * Packs a run's state into one checksummed block of bytes and puts such a block back in force. At
 * startup startcheckpoints reads the settings, resumes from a file if one is named, and works out
 * the first step that is due. From then on checkpointbatch shortens a batch so that it ends on
 * that step, and checkpointhere encodes the state there for the display and, with a folder set, a
 * file. encode and resumecheckpoint go through the same fields in the same order, so a change to
 * one needs the other, checkpointsize and the version changed with it.
 */
#include "checkpoint.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "../display/backend.h"
#include "../display/console.h"
#include "../display/crc32.h"
#include "../display/events.h"
#include "../display/flightlog.h"
#include "../display/keyboard.h"
#include "../display/lebytes.h"
#include "../display/textscreen.h"
#include "../sim/probe.h"
#include "../sim/random.h"
#include "../system/files.h"
#include "../system/settings.h"
#include "../system/status.h"
#include "fieldfile.h"

namespace {

constexpr char magic[8] = {'s', 'w', 'i', 'n', 'g', 'b', 'y', 'c'};
constexpr uint32_t version = 2;
// Past this many at one spacing, the spacing doubles.
constexpr long long mostkept = 64;
constexpr long long defaultevery = 1LL << 21;

long long every;   // 0: no checkpoints
long long spacing; // the steps between those worth keeping now
long long nextat;  // the step of the next one
// Null when no files are written: either the setting is absent or an earlier write failed.
const char *folder;

// Shared by encode and by the file read in resumegiven, so each use overwrites what the other
// left.
uint8_t bytes[checkpointsize + 1];

// Gives the ten doubles an index, so that writing, checking and reading run through them in one
// order. That order is part of the byte format.
double *probedoubles(proberecord &p, int i)
{
    double *const all[] = {&p.x, &p.y, &p.vx, &p.vy, &p.ax, &p.ay, &p.dt, &p.ddx, &p.ddy, &p.ddr};
    return all[i];
}

long encode(const flightplace &place)
{
    lewriter w{bytes};
    std::memcpy(w.at, magic, sizeof magic);
    w.at += sizeof magic;
    w.number(version, 4);
    keyboardplace keys = keyboardnow();
    w.number(static_cast<unsigned long long>(keys.taken), 8);
    w.number(static_cast<unsigned long long>(keys.untilkey), 8);
    w.number(static_cast<unsigned long long>(place.records), 8);
    w.number(static_cast<unsigned long long>(place.last), 8);
    w.number(place.prefix, 8);
    w.number(randomnow(), 4);
    for (int i = 0; i < 10; i++)
        w.real(*probedoubles(probe, i));
    // The cast to uint16_t keeps a negative word from being sign-extended: -2 goes out as 65534,
    // and word() is what reads it back.
    w.number(static_cast<uint16_t>(probe.startx), 2);
    w.number(static_cast<uint16_t>(probe.starty), 2);
    w.number(static_cast<uint16_t>(planetcount), 2);
    for (int i = 0; i < maxplanets; i++) {
        w.number(static_cast<uint16_t>(planetx[i]), 2);
        w.number(static_cast<uint16_t>(planety[i]), 2);
        w.number(static_cast<uint16_t>(planetgm[i]), 2);
    }
    // The array starts zeroed and the copy stops one short of its end, so the suffix is
    // NUL-terminated and the bytes after it are the same for the same state.
    char suffix[savesuffixmost] = {};
    std::strncpy(suffix, savesuffix(), sizeof suffix - 1);
    std::memcpy(w.at, suffix, sizeof suffix);
    w.at += sizeof suffix;
    textcursor cursor = textcursornow();
    w.number(static_cast<unsigned>(cursor.column), 2);
    w.number(static_cast<unsigned>(cursor.row), 2);
    w.number(static_cast<unsigned>(getcolor()), 1);
    const uint8_t *pixel = &screen[0][0];
    // Two pixels share a byte, the left one in the high half: colours 3 and 12 become 0x3C.
    for (long i = 0; i < screenwidth * screenheight / 2; i++, pixel += 2)
        *w.at++ = static_cast<uint8_t>((pixel[0] & 15) << 4 | (pixel[1] & 15));
    // The sum is worked out before its own four bytes are written, so it covers exactly what
    // precedes them.
    w.number(crc32(bytes, w.at - bytes), 4);
    return static_cast<long>(w.at - bytes);
}

// Why the fields read are not those of a checkpoint this run can go on
// from, or null.  Each count is below steplimit, so no sum of a few of
// them overflows.
const char *outofrange(const keyboardplace &keys, const flightplace &place, proberecord p, int16_t count,
                       textcursor cursor, int colour)
{
    if (keys.taken < 0 || keys.taken >= steplimit)
        return "its step count is out of range";
    if (keys.untilkey < 0 || keys.untilkey > keysanytime)
        return "its steps before a key are out of range";
    if (place.records < 0 || place.records > flightmostkeys + 2 * flightmostloads || place.last < 0 ||
        place.last > keys.taken)
        return "its place in the flight is out of range";
    for (int i = 0; i < 10; i++)
        if (!std::isfinite(*probedoubles(p, i)))
            return "its probe is not where a probe can be (a value of it is no finite number)";
    // Only the upper end is checked, since a negative count is legal and means an empty field.
    if (count > maxplanets)
        return "its planet count is out of range";
    if (!textcursorfits(cursor))
        return "its text cursor is off the screen";
    if (colour > 15)
        return "its drawing colour is out of range";
    return nullptr;
}

bool resumegiven()
{
    const char *path = settingtext("SWINGBY_RESUME");
    if (path == nullptr)
        return false;
    char why[300];
    // One byte more than a checkpoint takes shows a file that is too long.
    long length = readfilestart(path, bytes, sizeof bytes, why, sizeof why);
    // Either the read or the check supplies the reason, and both end in the same single warning.
    const char *problem = length >= 0 ? resumecheckpoint(bytes, length) : why;
    if (problem == nullptr)
        return true;
    warn("cannot resume from %s: %s; the replay starts at its start", path, problem);
    return false;
}

// Sets the spacing and the next due step from the step count alone, so a resumed run falls on the
// same steps as one played from its start. With every at 1000 and 64000 steps taken, 64000 / 1000
// reaches 64, the spacing becomes 2000 and the next is due at 66000. With every at 0 the loop and
// the division are both skipped.
void spacefrom(long long taken)
{
    spacing = every;
    while (spacing > 0 && taken / spacing >= mostkept)
        spacing *= 2;
    nextat = every > 0 ? (taken / spacing + 1) * spacing : 0;
}

} // namespace

bool startcheckpoints()
{
    folder = settingtext("SWINGBY_CHECKPOINTS");
    every = settingnumber("SWINGBY_CHECKPOINT_STEPS", folder != nullptr ? defaultevery : 0, 0, 1LL << 50);
    bool resumed = resumegiven();
    // After the resume, which may have moved the step count far ahead.
    spacefrom(stepcount());
    return resumed;
}

void checkpointhere()
{
    long long taken = stepcount();
    flightplace place;
    // Past steplimit no checkpoint could be read back.
    if (every == 0 || taken < nextat || taken >= steplimit)
        return;
    // The next due step moves on before the flight is asked for, so a run without one does not try
    // again after every batch.
    spacefrom(taken);
    if (!flightnow(place))
        return;
    long length = encode(place);
    eventcheckpoint(bytes, length, taken, spacing);
    if (folder == nullptr)
        return;
    char path[4200];
    char why[200];
    std::snprintf(path, sizeof path, "%s/%lld.checkpoint", folder, taken);
    if (!replacefile(path, bytes, length, why, sizeof why)) {
        warn("cannot write the checkpoint %s: %s", path, why);
        // One failed write ends the files for the rest of the run, with one warning; the display
        // still gets its checkpoints.
        folder = nullptr;
    }
}

long long checkpointbatch(long long most)
{
    if (every == 0)
        return most;
    long long left = nextat - stepcount();
    // With the next one due at 2000 and 1500 steps taken, a batch of 1000 is cut to 500 and one of
    // 300 stays. Once the due step is reached or passed, most is returned, so the limit never
    // drops to zero or below because of it.
    return left > 0 && left < most ? left : most;
}

const char *resumecheckpoint(const uint8_t *in, long length)
{
    // Twelve bytes are the magic and the version, the least needed to tell what the block is.
    if (length < 12 || std::memcmp(in, magic, sizeof magic) != 0)
        return "it is no checkpoint";
    lereader r{in + sizeof magic};
    unsigned long long itsversion = r.number(4);
    // Checked before the length, so that a checkpoint of another version, whose size may differ,
    // is named as such and not called cut short.
    if (itsversion != version) {
        static char why[100];
        std::snprintf(why, sizeof why, "it is a checkpoint of version %llu; this program reads version %u",
                      itsversion, version);
        return why;
    }
    if (length != checkpointsize)
        return "it is no checkpoint (it is cut short or too long)";
    if (crc32(in, checkpointsize - 4) != lereader{in + checkpointsize - 4}.number(4))
        return "it is damaged (its check sum does not match)";
    keyboardplace keys;
    keys.taken = r.whole();
    keys.untilkey = r.whole();
    flightplace place;
    place.records = static_cast<long>(r.whole());
    place.last = r.whole();
    place.prefix = r.number(8);
    uint32_t generator = static_cast<uint32_t>(r.number(4));
    // Filled in a copy, so a refusal further down leaves the run's probe as it was.
    proberecord p = probe;
    for (int i = 0; i < 10; i++)
        *probedoubles(p, i) = r.real();
    p.startx = r.word();
    p.starty = r.word();
    int16_t count = r.word();
    // The slots are skipped for now and decoded only once nothing can refuse the checkpoint any
    // more.
    const uint8_t *slots = r.at;
    r.at += 6 * maxplanets;
    char suffix[savesuffixmost];
    std::memcpy(suffix, r.at, sizeof suffix);
    r.at += sizeof suffix;
    textcursor cursor;
    cursor.column = r.word();
    cursor.row = r.word();
    int colour = static_cast<int>(r.number(1));
    if (const char *why = outofrange(keys, place, p, count, cursor, colour))
        return why;
    // A last step of 0 or below sets no limit here.
    long long until = flightlaststep();
    if (until > 0 && keys.taken > until)
        return "it is past the last step";
    // The flight last, since it is the one that changes as it checks.
    char kept[savesuffixmost];
    // The suffix is put in force before the flight is checked, so the old one is kept to go back
    // if the flight refuses.
    std::strcpy(kept, savesuffix());
    if (!savesuffixresume(suffix))
        return "its save series is out of range";
    if (const char *why = flightresume(place, keys.taken)) {
        savesuffixresume(kept);
        return why;
    }
    // From here on nothing can fail, which is what lets a refusal promise that nothing has
    // changed.
    keyboardresume(keys);
    randomresume(generator);
    probe = p;
    planetcount = count;
    lereader planets{slots};
    for (int i = 0; i < maxplanets; i++) {
        planetx[i] = planets.word();
        planety[i] = planets.word();
        planetgm[i] = planets.word();
    }
    // Has to follow the count and the slots, since it remakes what is derived from them.
    planetschanged();
    textcursorresume(cursor);
    setcolor(colour);
    uint8_t *pixel = &screen[0][0];
    // The colour was the last field read, so r.at now stands at the first byte of the screen.
    for (long i = 0; i < screenwidth * screenheight / 2; i++, pixel += 2) {
        pixel[0] = static_cast<uint8_t>(r.at[i] >> 4);
        pixel[1] = static_cast<uint8_t>(r.at[i] & 15);
    }
    statusplanets(planetcount);
    return nullptr;
}
