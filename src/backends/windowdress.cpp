/*
 * Keeps the window's title, icon and mouse pointer in step with the run. windowstatus only stores
 * a title and note under the lock; dresstick, called on each pass of the presenter's loop, later
 * puts them on the window, so the program's thread makes no SDL call. dresswindow resets this
 * state for a new window, and dressevent notes mouse motion, from which dresstick decides whether
 * the pointer shows.
 */
#include "windowdress.h"

#include <langinfo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "../display/backend.h"

// The program's icon, 64 x 64 pixels of 0xAARRGGBB (data/icons/swingby-64.png),
// linked only into the program: the tests have none, and its address is
// null there.
extern const unsigned int windowicon[64][64] __attribute__((weak));

namespace {

using clock = std::chrono::steady_clock;

const auto notetime = std::chrono::seconds(4);
const auto pointertime = std::chrono::seconds(2);

std::mutex lock; // guards the four below
char title[200] = "swingby";
char note[600];
bool titlechanged;
// Room for the longest pair: 199 + 5 for the spaced dash + 599 + the end is 804 of 808 bytes.
char titleshown[sizeof title + sizeof note + 8];

clock::time_point noteuntil;
bool noteshown;
clock::time_point lastmotion;
bool pointerhidden;

// X titles pass through the locale's character set; outside UTF-8 the
// dashes become plain ones rather than garbage.
bool utf8locale()
{
    const char *set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

void asciidashes(char *text)
{
    char *out = text;
    for (const char *in = text; *in != '\0'; in++) {
        if (std::strncmp(in, "\u2014", 3) == 0) {
            *out++ = '-';
            in += 2;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

} // namespace

void dresswindow(SDL_Window *window)
{
    SDL_SetWindowMinimumSize(window, screenwidth, screenheight);
    {
        std::lock_guard<std::mutex> hold(lock);
        std::snprintf(title, sizeof title, "swingby");
        std::snprintf(titleshown, sizeof titleshown, "swingby");
        note[0] = '\0';
        titlechanged = false;
    }
    lastmotion = clock::now();
    pointerhidden = false;
    noteshown = false;
    const unsigned int(*pixels)[64] = windowicon;
    if (pixels == nullptr)
        return;
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr)
        return;
    for (int y = 0; y < 64; y++) {
        // Rows are stepped by pitch, which may exceed the 256 bytes of 64 pixels.
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < 64; x++)
            row[x] = pixels[y][x];
    }
    SDL_SetWindowIcon(window, icon); // _NET_WM_ICON on X
    SDL_FreeSurface(icon);
}

void dressevent(SDL_Window *, const SDL_Event &event)
{
    if (event.type != SDL_MOUSEMOTION)
        return;
    lastmotion = clock::now();
}

void dresstick(SDL_Window *window)
{
    auto now = clock::now();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (titlechanged || (noteshown && now >= noteuntil)) {
            char shown[sizeof title + sizeof note + 8];
            // When only the time has run out, titlechanged is false, so the bare title returns. A
            // new status without a note also removes the old one at once.
            bool withnote = titlechanged && note[0] != '\0';
            if (withnote)
                std::snprintf(shown, sizeof shown, "%s \u2014 %s", title, note);
            else
                std::snprintf(shown, sizeof shown, "%s", title);
            if (!utf8locale())
                asciidashes(shown);
            SDL_SetWindowTitle(window, shown);
            std::snprintf(titleshown, sizeof titleshown, "%s", shown);
            titlechanged = false;
            noteshown = withnote;
            noteuntil = now + notetime;
            note[0] = '\0';
        }
    }
    bool hide = now - lastmotion >= pointertime;
    // SDL is called only when the state flips, not on every tick.
    if (hide != pointerhidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        pointerhidden = hide;
    }
}

void windowstatus(const char *newtitle, const char *newnote)
{
    std::lock_guard<std::mutex> hold(lock);
    std::snprintf(title, sizeof title, "%s", newtitle);
    std::snprintf(note, sizeof note, "%s", newnote == nullptr ? "" : newnote);
    // Set even for an unchanged title, so a repeated note gets its full four seconds again.
    titlechanged = true;
}

void windowtitle(char *out, int size)
{
    std::lock_guard<std::mutex> hold(lock);
    std::snprintf(out, size, "%s", titleshown);
}
