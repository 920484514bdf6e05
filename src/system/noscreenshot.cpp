#include <cstdio>

#include "../display/backend.h"
#include "screenshot.h"

// The browser build has no libpng; the page itself can save the canvas.
bool writescreenshot(const char *, char *why, int whysize, bool)
{
    std::snprintf(why, whysize, "this build writes no screenshots");
    return false;
}
