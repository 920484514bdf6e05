#include "flightfile.h"

#include <cstdio>

#include "../display/console.h"
#include "../display/events.h"
#include "../display/flightlog.h"
#include "../display/keyboard.h"
#include "files.h"
#include "settings.h"
#include "status.h"

// The text of a flight: read once at the start, written while recording.
static char text[flighttextmost + 1];
static const char *recordpath;
static bool recordstream; // a pipe or the like, which takes the flight once, at the end
static bool failing;      // the last write failed, and said so

// In the title for a few seconds, on the page's status line.
static void flightover()
{
    statusnote("the flight is over: the keys are yours");
    eventtakenover();
}

bool startreplay()
{
    // Any run may end at a given step; a replay so shows any of its moments.
    flightuntil(settingnumber("SWINGBY_UNTIL", 0, 0, steplimit));
    const char *path = settingtext("SWINGBY_REPLAY");
    if (path == nullptr)
        return false;
    char why[300];
    // One byte more than a flight can take shows a file that is too long;
    // its size is said as it is, not as far as it was read.
    long long size = 0;
    long length =
        readfilestart(path, reinterpret_cast<unsigned char *>(text), sizeof text, why, sizeof why, &size);
    if (length > flighttextmost)
        std::snprintf(why, sizeof why, "it is %lld bytes long, more than any flight (%ld at most)", size,
                      flighttextmost);
    if (length < 0 || length > flighttextmost ||
        decodeflight(text, length, runflight, why, sizeof why) != nullptr) {
        warn("cannot replay %s: %s", path, why);
        return false;
    }
    replayflight(flightover);
    return true;
}

static void saverecording(bool atquit)
{
    if (recordstream && !atquit) {
        flightsaved();
        return;
    }
    long length = flightsofar(text, atquit, stepcount());
    char why[200];
    // A flight of an earlier run at the path is kept as a backup, as a save keeps a field.
    char kept[300];
    if (replacefile(recordpath, reinterpret_cast<const unsigned char *>(text), length, why, sizeof why, kept,
                    sizeof kept)) {
        if (kept[0] != '\0')
            warn("the earlier flight there is kept as %s", kept);
        failing = false;
        flightsaved();
        return;
    }
    if (!failing)
        warn("cannot write the flight %s: %s", recordpath, why);
    failing = true;
    flightsaved(); // tried again once there is more to write
}

static void savewhilerunning()
{
    saverecording(false);
}

void startrecording(int16_t planets, uint16_t seed, long long speed)
{
    recordpath = settingtext("SWINGBY_RECORD");
    if (recordpath == nullptr) {
        recordflight(nullptr);
        return;
    }
    recordstream = writtenthrough(recordpath);
    runflight.planets = planets;
    runflight.seed = seed;
    runflight.speed = speed;
    recordflight(savewhilerunning);
}

bool endrecording()
{
    if (recordpath == nullptr)
        return true;
    saverecording(true);
    return !failing;
}
