/*
 * Brackets a run: startsession sets up the time-lapse and notes the time, and endsession, while a
 * display is still active, ends the recording, releases the frame directory, takes the screenshot
 * and prints the stats. Failures are gathered rather than returned at once, so one failed output
 * does not keep the later ones from being made.
 */
#include "session.h"

#include <chrono>
#include <cstdio>

#include "../display/backend.h"
#include "../display/console.h"
#include "../display/keyboard.h"
#include "flightfile.h"
#include "screenshot.h"
#include "settings.h"
#include "status.h"
#include "timelapse.h"

static std::chrono::steady_clock::time_point starttime;
static bool statswanted;

void startsession()
{
    starttimelapse();
    static const char *const stats[] = {"0", "1"};
    // settingchoice returns an index, so only the text "1" turns the stats on.
    statswanted = settingchoice("SWINGBY_STATS", stats, 2, 0) == 1;
    starttime = std::chrono::steady_clock::now();
}

static void reportstats()
{
    if (!statswanted)
        return;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - starttime).count();
    long long steps = stepcount();
    double rate = seconds > 0 ? static_cast<double>(steps) / seconds : 0;
    char seed[24] = "";
    unsigned runseed = 0;
    if (statusseedgiven(&runseed))
        std::snprintf(seed, sizeof seed, " seed=%u", runseed);
    // windowframes: pictures shown on the screen; pictures: time-lapse
    // frames written.
    std::fprintf(stderr, "steps=%lld seconds=%.3f steps_per_second=%.0f windowframes=%ld pictures=%ld%s\n", steps,
                 seconds, rate, active->frames(), frameswritten(), seed);
}

bool endsession()
{
    // Without a display there is no screen to save, and reportstats calls through active.
    if (active == nullptr)
        return true;
    bool written = endrecording();
    endtimelapse();
    if (const char *path = settingtext("SWINGBY_SCREENSHOT")) {
        char why[200];
        if (!writescreenshot(path, why, sizeof why)) {
            warn("cannot write the screenshot %s: %s", path, why);
            written = false;
        }
    }
    reportstats();
    return written && timelapsewhole();
}
