#include "flightlog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "backend.h"
#include "console.h"
#include "pointer.h"

flight runflight;

namespace {

using clock = std::chrono::steady_clock;

// A recording is saved once its newest record is this old.
constexpr auto saveafter = std::chrono::seconds(2);

bool playing;
bool endsrun;   // the display's keys are a script: the run ends with the flight
bool over;      // such a run's flight is over (or did not fit the run)
long cursor;    // the next record to play
long long last; // the step count at the last key read

bool recording;
long long recordedat; // the step count at the last key of the recording
long quitrecord = -1; // the record of the key just read live, the quit at the end
long long stoppedat = -1;
long changes, savedchanges; // records added (or played) to the recording, and saved
clock::time_point changedat;
void (*saver)();

long long until;     // 0: the run has no last step
void (*takenover)(); // the user has the keys again

void changed()
{
    if (recording) {
        if (changes == savedchanges)
            changedat = clock::now();
        changes++;
    }
}

// The run stops playing: the recording keeps what was played, and goes on
// from there where someone watches.
void stopplaying(const char *why)
{
    if (!playing)
        return;
    if (why != nullptr)
        warn("the flight ends early: %s", why);
    playing = false;
    over = endsrun;
    runflight.count = cursor;
    runflight.keys = 0;
    for (long i = 0; i < cursor; i++)
        runflight.keys += runflight.records[i].kind == recordkey ? 1 : 0;
    if (!endsrun)
        stepsuntilkey = keysanytime;
}

// The next record while playing, if it is of one of the kinds wanted.
const flightrecord *nextrecord(flightkind kind, flightkind orkind)
{
    if (!playing)
        return nullptr;
    if (cursor < runflight.count) {
        const flightrecord &r = runflight.records[cursor];
        if (r.kind == kind || r.kind == orkind) {
            cursor++;
            changed();
            return &r;
        }
    }
    stopplaying("it does not fit its run");
    return nullptr;
}

void stoprecording(long long taken, const char *why)
{
    warn("%s; the rest of the run is not recorded", why);
    recording = false;
    stoppedat = taken;
}

} // namespace

void resetflight()
{
    playing = over = recording = false;
    until = 0;
    last = recordedat = 0;
    stoppedat = -1;
    quitrecord = -1;
    saver = nullptr;
}

void replayflight(void (*taken)())
{
    takenover = taken;
    playing = true;
    over = false;
    cursor = 0;
    last = 0;
    endsrun = stepsuntilkey != keysanytime;
}

bool flightplaying()
{
    return playing;
}

bool flightwatched()
{
    return !endsrun;
}

void recordflight(void (*save)())
{
    if (!playing)
        runflight.count = runflight.keys = runflight.texts = runflight.fields = 0;
    recording = save != nullptr;
    saver = save;
    changes = savedchanges = 0;
    recordedat = 0;
}

void flightuntil(long long steps)
{
    until = steps;
}

long long flightlaststep()
{
    return until;
}

bool flightnow(flightplace &place)
{
    if (over || (!playing && !recording))
        return false;
    place.records = playing ? cursor : runflight.count;
    place.last = last;
    place.prefix = flighthash(runflight, place.records);
    return true;
}

const char *flightresume(const flightplace &place, long long taken)
{
    if (!playing || cursor > place.records)
        return "the run replays no flight it could go on from there";
    if (place.records > runflight.count || flighthash(runflight, place.records) != place.prefix)
        return "it is a checkpoint of another flight";
    // The next key comes at the step of the checkpoint or later.
    const flightrecord *r = place.records < runflight.count ? &runflight.records[place.records] : nullptr;
    if ((r != nullptr && r->kind != recordkey) ||
        place.last + (r != nullptr ? r->steps : runflight.endsteps) < taken)
        return "it is a checkpoint of another flight";
    cursor = place.records;
    last = place.last;
    if (recording)
        recordedat = last;
    changed();
    return nullptr;
}

long long flightsteps(long long taken)
{
    long long due = keysanytime;
    if (over) {
        due = 0;
    } else if (playing) {
        const flightrecord *r = cursor < runflight.count ? &runflight.records[cursor] : nullptr;
        if (r != nullptr && r->kind != recordkey) {
            stopplaying("it does not fit its run");
            return over ? 0 : flightsteps(taken);
        }
        due = last + (r != nullptr ? r->steps : runflight.endsteps) - taken;
        // No one takes over a run that ends here anyway, at its last step.
        if (r == nullptr && due <= 0 && !endsrun && !(until > 0 && taken >= until)) {
            stopplaying(nullptr); // the user takes over
            due = keysanytime;
            if (takenover != nullptr)
                takenover();
        }
    }
    if (until > 0 && until - taken < due)
        due = until - taken;
    return due < 0 ? 0 : due;
}

int flightkey(long long taken, int (*live)())
{
    quitrecord = -1;
    if (over || (until > 0 && taken >= until))
        return 0; // the end of the run, which no command claims
    if (playing && cursor == runflight.count) {
        stopplaying(nullptr); // the flight's end, where the run ends
        return 0;
    }
    if (playing && quitrequested.load() == 0) {
        const flightrecord *r = nextrecord(recordkey, recordkey);
        if (r == nullptr)
            return flightkey(taken, live);
        last = taken;
        if (recording)
            recordedat = taken;
        return r->value;
    }
    stopplaying(nullptr); // a request to end the program ends the replay
    if (over)
        return 0;
    int code = live();
    // The pointer is no key of the run: a press opens the editor, which
    // takes no step and changes the run only by a fly, recorded as such.
    if (ispointer(code))
        return code;
    if (recording) {
        if (flightaddkey(runflight, taken - recordedat, code)) {
            quitrecord = runflight.count - 1;
            recordedat = taken;
            changed();
        } else {
            stoprecording(taken, "the flight holds no more keys");
        }
    }
    last = taken;
    return code;
}

void flightbatch()
{
    if (changes == savedchanges || saver == nullptr)
        return;
    if (clock::now() - changedat >= saveafter)
        saver();
}

long flightsofar(char *out, bool atquit, long long now)
{
    // While it plays, the recording is what has been played of the flight.
    long count = runflight.count;
    long long endsteps = runflight.endsteps;
    if (playing)
        runflight.count = cursor;
    if (stoppedat >= 0)
        now = stoppedat;
    if (atquit && quitrecord >= 0 && quitrecord == runflight.count - 1) {
        runflight.count--;
        runflight.endsteps = runflight.records[runflight.count].steps;
    } else {
        runflight.endsteps = now - recordedat;
    }
    long length = encodeflight(runflight, out);
    runflight.count = count;
    runflight.endsteps = endsteps;
    return length;
}

void flightsaved()
{
    savedchanges = changes;
}

bool flightline(char *buf, int size, int *n)
{
    if (over) {
        *n = lineended;
        return true;
    }
    const flightrecord *r = nextrecord(recordline, recordline);
    if (r == nullptr)
        return over ? flightline(buf, size, n) : false;
    *n = r->value;
    if (*n >= size)
        *n = linetoolong;
    else if (*n >= 0)
        std::memcpy(buf, runflight.text[r->slot], static_cast<size_t>(*n) + 1);
    return true;
}

void flightlineread(int n, const char *buf)
{
    if (!recording || playing)
        return;
    if (!flightaddline(runflight, n, buf))
        stoprecording(last, "the flight holds no more loads");
    changed();
}

bool flightfield(uint8_t *bytes, long size, long *length, char *why, int whysize)
{
    if (over) {
        *length = -1;
        std::snprintf(why, whysize, "the flight is over");
        return true;
    }
    const flightrecord *r = nextrecord(recordfield, recordunread);
    if (r == nullptr)
        return over ? flightfield(bytes, size, length, why, whysize) : false;
    if (r->kind == recordunread) {
        *length = -1;
        std::snprintf(why, whysize, "%s", runflight.text[r->slot]);
    } else {
        *length = r->value < size ? r->value : size;
        std::memcpy(bytes, runflight.field[r->slot], static_cast<size_t>(*length));
    }
    return true;
}

void flightfieldread(const uint8_t *bytes, long length, const char *why)
{
    if (!recording || playing)
        return;
    if (!flightaddfield(runflight, bytes, static_cast<int>(length), why))
        stoprecording(last, "the flight holds no more loads");
    changed();
}

const char *flightstartfield()
{
    if (!playing || runflight.count == 0 || runflight.records[0].kind != recordline)
        return nullptr;
    cursor = 1;
    changed();
    return runflight.text[runflight.records[0].slot];
}
