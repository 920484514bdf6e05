#include "timelapse.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../display/backend.h"
#include "../display/console.h"
#include "scratch.h"
#include "screenshot.h"
#include "settings.h"

static const char *framedir;
static long every;
static long written;
static bool broken;   // frames were asked for and some could not be written
static dirlock claim; // the directory's, held while the run makes frames

// The first frame file (frame and six digits, .png) that dir holds, in
// name; false when it holds none or cannot be read.
static bool heldframe(const char *dir, char *name, int namesize)
{
    DIR *d = opendir(dir);
    if (d == nullptr)
        return false;
    bool found = false;
    while (dirent *e = readdir(d)) {
        const char *n = e->d_name;
        if (std::strlen(n) != 15 || std::strncmp(n, "frame", 5) != 0 || std::strcmp(n + 11, ".png") != 0)
            continue;
        bool digits = true;
        for (int i = 5; i < 11; i++)
            digits = digits && std::isdigit(static_cast<unsigned char>(n[i]));
        if (digits && (!found || std::strcmp(n, name) < 0)) {
            std::snprintf(name, namesize, "%s", n);
            found = true;
        }
    }
    closedir(d);
    return found;
}

void starttimelapse()
{
    framedir = settingtext("SWINGBY_FRAMES");
    every = framedir == nullptr
                ? 0
                : static_cast<long>(settingnumber("SWINGBY_FRAME_STEPS", 20000, 1, 1000000000000LL));
    written = 0;
    broken = false;
    // Frames of this run among those of another would make one video of
    // both without a word, so a directory that another running copy has
    // claimed, or that holds frames already, gets none.  (A claim that
    // cannot be made at all, in a directory that cannot be written, is
    // left to the first frame to report.)
    if (every != 0 && claimdirectory(claim, framedir) == EWOULDBLOCK) {
        warn("another run is writing its frames into %s; no frames are written", framedir);
        every = 0;
        broken = true;
        return;
    }
    char held[16];
    if (every != 0 && heldframe(framedir, held, sizeof held)) {
        droplock(claim);
        warn("%s already holds the frames of another run (%s); no frames are written", framedir, held);
        every = 0;
        broken = true;
    }
}

long frameswritten()
{
    return written;
}

long framesteps()
{
    return every;
}

void writeframe()
{
    if (every == 0)
        return;
    char path[4200];
    std::snprintf(path, sizeof path, "%s/frame%06ld.png", framedir, written + 1);
    char why[200];
    // Not synced one by one: a frame is still whole or absent, and a
    // time-lapse of hundreds need not wait for the disk each time.
    if (!writescreenshot(path, why, sizeof why, false)) {
        warn("cannot write the frame %s: %s; no more frames", path, why);
        every = 0;
        broken = true;
        return;
    }
    written++;
}

bool timelapsewhole()
{
    return !broken;
}

void endtimelapse()
{
    droplock(claim);
}
