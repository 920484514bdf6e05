#include "timelapse.h"

#include <cstdio>

#include "../display/backend.h"
#include "screenshot.h"
#include "settings.h"

static const char *framedir;
static long every;
static long written;

void starttimelapse()
{
    framedir = settingtext("SWINGBY_FRAMES");
    every = framedir == nullptr
                ? 0
                : static_cast<long>(settingnumber("SWINGBY_FRAME_STEPS", 20000, 1, 1000000000000LL));
    written = 0;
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
        std::fprintf(stderr, "swingby: cannot write the frame %s: %s; no more frames\n", path, why);
        every = 0;
        return;
    }
    written++;
}
