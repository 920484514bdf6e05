/*
 * Keeps the seed, the planet count and the editing words in static variables and builds the whole
 * title anew from them at each update. The setters store before they call showstatus, so what is
 * set while there is no display is kept for a later title.
 */
#include "status.h"

#include <cstdio>

#include "../display/backend.h"

static unsigned runseed;
static bool runseedknown;
static int runplanets;
static char editing[300];

static void showstatus(const char *note)
{
    if (active == nullptr)
        return;
    char title[400];
    char planets[40];
    if (runplanets <= 0)
        std::snprintf(planets, sizeof planets, "no planets");
    else
        std::snprintf(planets, sizeof planets, "%d planet%s", runplanets, runplanets == 1 ? "" : "s");
    if (editing[0] != '\0')
        std::snprintf(title, sizeof title, "swingby \u2014 editing \u2014 %s", editing);
    else
        std::snprintf(title, sizeof title, "swingby \u2014 %s \u2014 seed %u", planets, runseed);
    active->status(title, note);
}

void statusseed(unsigned seed)
{
    runseed = seed;
    runseedknown = true;
    showstatus(nullptr);
}

void statusplanets(int planets)
{
    runplanets = planets;
    showstatus(nullptr);
}

void statusediting(const char *words)
{
    // Copied, so the caller's text need not outlive the call; empty means that nothing is being
    // edited.
    std::snprintf(editing, sizeof editing, "%s", words != nullptr ? words : "");
    showstatus(nullptr);
}

void statusnote(const char *text)
{
    showstatus(text);
}

bool statusseedgiven(unsigned *seed)
{
    *seed = runseed;
    return runseedknown;
}
