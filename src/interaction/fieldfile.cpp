#include "fieldfile.h"

#include <cstdio>
#include <cstring>

#include "../display/console.h"
#include "../display/events.h"
#include "../display/flightlog.h"
#include "../display/graphics.h"
#include "../display/lebytes.h"
#include "../sim/probe.h"
#include "../system/files.h"
#include "../system/status.h"
#include "commands.h"

static_assert(fieldfilemost == flightfieldmost, "a flight keeps the bytes a load reads");

// The suffix of the next save name.  Past "Z" it grows a letter rather
// than leaving the capitals, so no save of a run overwrites another.
static char savetemp[savesuffixmost] = "A";

// The file name: the built one while saving, the typed one while loading.
static char fname[160];

int encodeimage(const fieldimage &image, uint8_t *out)
{
    lewriter w{out};
    w.word(image.startx);
    w.word(image.starty);
    w.word(image.count);
    for (int i = 0; i < image.count && i < maxplanets; i++) {
        w.word(image.x[i]);
        w.word(image.y[i]);
        w.word(image.gm[i]);
    }
    return static_cast<int>(w.at - out);
}

void takefield(fieldimage &image)
{
    image.startx = probe.startx;
    image.starty = probe.starty;
    image.count = planetcount;
    for (int i = 0; i < planetcount && i < maxplanets; i++) {
        image.x[i] = planetx[i];
        image.y[i] = planety[i];
        image.gm[i] = planetgm[i];
    }
}

int encodefield(uint8_t *out)
{
    fieldimage image;
    takefield(image);
    return encodeimage(image, out);
}

const char *decodefield(const uint8_t *bytes, long length, fieldimage *image, char *why, int whysize)
{
    if (length < 6) {
        std::snprintf(why, whysize, "it is %ld bytes long; a field file has at least 6", length);
        return why;
    }
    lereader r{bytes};
    image->startx = r.word();
    image->starty = r.word();
    image->count = r.word();
    // The program never writes more planets than the field has slots.
    if (image->count > maxplanets) {
        std::snprintf(why, whysize, "it claims %d planets; a field holds at most %d", image->count, maxplanets);
        return why;
    }
    long need = image->count > 0 ? 6 + 6L * image->count : 6;
    if (length < need) {
        std::snprintf(why, whysize, "it is cut short: %ld bytes, where %d planets take %ld", length, image->count,
                      need);
        return why;
    }
    for (int i = 0; i < image->count; i++) {
        image->x[i] = r.word();
        image->y[i] = r.word();
        image->gm[i] = r.word();
    }
    return nullptr;
}

const char *fieldfileproblem(const uint8_t *bytes, long length)
{
    static char why[200];
    fieldimage image;
    return decodefield(bytes, length, &image, why, sizeof why);
}

static void advancesuffix()
{
    int n = static_cast<int>(std::strlen(savetemp));
    int i = n - 1;
    for (; i >= 0 && savetemp[i] == 'Z'; i--)
        savetemp[i] = 'A';
    if (i >= 0) {
        savetemp[i]++;
    } else if (n + 1 < static_cast<int>(sizeof savetemp)) {
        savetemp[n] = 'A';
        savetemp[n + 1] = '\0';
    }
}

const char *nextsavename()
{
    std::strcpy(fname, "orbsnap");
    std::strcat(fname, savetemp);
    return fname;
}

void resetsavenames()
{
    std::strcpy(savetemp, "A");
}

const char *savesuffix()
{
    return savetemp;
}

bool savesuffixresume(const char *suffix)
{
    const void *end = std::memchr(suffix, '\0', sizeof savetemp);
    if (end == nullptr)
        return false;
    size_t n = static_cast<size_t>(static_cast<const char *>(end) - suffix);
    if (n == 0 || std::strspn(suffix, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") != n)
        return false;
    std::memcpy(savetemp, suffix, n + 1);
    return true;
}

void applyfield(const fieldimage &image)
{
    probe.startx = image.startx;
    probe.starty = image.starty;
    planetcount = image.count;
    for (int i = 0; i < image.count; i++) {
        planetx[i] = image.x[i];
        planety[i] = image.y[i];
        planetgm[i] = image.gm[i];
    }
    planetschanged();
    launchat();
}

// The one line that tells what a file command did ("saved orbsnapB",
// "loaded myfield"), or, given why, that it failed ("cannot load x: ...");
// a failure shows on the console too, where the user is looking.  The name
// is the user's typing, shown with its control characters escaped.
static void report(const char *what, const char *name, const char *why = nullptr)
{
    char shown[4 * sizeof fname];
    printable(name, shown, sizeof shown);
    // A replayed reason is the flight file's text, whatever it holds.
    char reason[4 * flightwhymost];
    printable(why != nullptr ? why : "", reason, sizeof reason);
    char line[sizeof shown + sizeof reason + 100];
    if (why == nullptr) {
        std::snprintf(line, sizeof line, "%s %s", what, shown);
    } else {
        std::snprintf(line, sizeof line, "cannot %s %s: %s", what, shown, reason);
        conerror(line);
    }
    statusnote(line);
}

void savebytes(const uint8_t *bytes, int length)
{
    const char *name = nextsavename();
    char why[200];
    char kept[200];
    if (flightplaying()) {
        report("a replay does not write", name);
    } else if (!replacefile(name, bytes, length, why, sizeof why, kept, sizeof kept)) {
        report("save", name, why);
    } else if (kept[0] != '\0') {
        eventwritten(kept);
        eventwritten(name);
        char said[sizeof kept + 100];
        std::snprintf(said, sizeof said, "%s (the earlier one kept as %s)", name, kept);
        report("saved", said);
    } else {
        eventwritten(name);
        report("saved", name);
    }
    // Every attempt uses up its name, as a failed write of the same file
    // would on a disk that is full or write-protected.
    advancesuffix();
}

static void savefield()
{
    uint8_t bytes[fieldfilemost];
    savebytes(bytes, encodefield(bytes));
}

// Loads the named file, or the gallery's of that name where the current
// directory has none.  The file is read and checked whole before anything
// changes, so a bad one leaves the field, the start point and the probe as
// they were.
static void loadnamed(const char *name)
{
    uint8_t bytes[fieldfilemost];
    char why[200];
    long length;
    // A replay reads what the flight holds, not the disk.
    if (!flightfield(bytes, sizeof bytes, &length, why, sizeof why)) {
        char gallery[4400];
        const char *path = galleryfile(name, gallery, sizeof gallery) ? gallery : name;
        length = readfilestart(path, bytes, sizeof bytes, why, sizeof why);
        flightfieldread(bytes, length, why);
    }
    if (length < 0) {
        report("open", name, why);
        return;
    }
    fieldimage image;
    if (decodefield(bytes, length, &image, why, sizeof why) != nullptr) {
        report("load", name, why);
        return;
    }
    applyfield(image);
    statusplanets(planetcount);
    eventread(name);
    report("loaded", name);
}

static void loadfield()
{
    cleardevice();
    conwrite("Load what file?");
    eventprompt(true);
    int n = conreadline(fname, sizeof fname);
    eventprompt(false);
    if (n == linetoolong) {
        report("load", "it", "the name is longer than 159 bytes");
        return;
    }
    if (n <= 0) // an empty line or the end of input: no load, nothing changes
        return;
    // A file's name ends at its first NUL: a name typed with one would open
    // a file that is not the one named.
    if (std::memchr(fname, '\0', static_cast<size_t>(n)) != nullptr) {
        char shown[4 * sizeof fname];
        int at = 0;
        for (int i = 0; i < n && at < static_cast<int>(sizeof shown) - 5; i++) {
            if (fname[i] == '\0')
                at += std::snprintf(shown + at, sizeof shown - at, "\\x00");
            else
                shown[at++] = fname[i];
        }
        shown[at] = '\0';
        report("load", shown, "a name may not hold a NUL character");
        return;
    }
    loadnamed(fname);
}

void loadatstart(const char *path)
{
    flightlineread(static_cast<int>(std::strlen(path)), path);
    loadnamed(path);
}

void claimfieldfiles()
{
    claim('S', savefield);
    claim('s', savefield);
    claim('L', loadfield);
    claim('l', loadfield);
}
