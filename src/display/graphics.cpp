#include "graphics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "keyboard.h"

uint8_t screen[screenheight][screenwidth];

const uint32_t egapalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Null while the display is not up, which every drawing operation checks.
const backend *active;

static bool driverregistered;
static int drawcolour = 15;
static std::chrono::steady_clock::time_point starttime;

void EGAVGA_driver() {}

int registerbgidriver(void (*driver)())
{
    if (driver != EGAVGA_driver)
        return -1;
    driverregistered = true;
    return 9;
}

static const backend *choosebackend()
{
    const char *want = std::getenv("SWINGBY_VIDEO");
    if (want == nullptr || *want == '\0')
        return backends[0];
    for (int i = 0; i < backendcount; i++)
        if (std::strcmp(backends[i]->name, want) == 0)
            return backends[i];
    std::fprintf(stderr, "swingby: SWINGBY_VIDEO=%s is no display; use", want);
    for (int i = 0; i < backendcount; i++)
        std::fprintf(stderr, "%s %s", i == 0 ? "" : i + 1 == backendcount ? " or" : ",", backends[i]->name);
    std::fprintf(stderr, "\n");
    return nullptr;
}

void initgraph(short *graphdriver, short *graphmode, const char *)
{
    active = nullptr;
    if (!driverregistered || *graphdriver != 9 || *graphmode != 2)
        return;
    const backend *b = choosebackend();
    if (b == nullptr)
        return;
    std::memset(screen, 0, sizeof screen);
    textcursorhome();
    drawcolour = 15;
    quitrequested.store(0);
    keyattention.store(0);
    nopolls = 0;
    catchquitsignals();
    if (!b->start()) {
        releasequitsignals();
        return;
    }
    active = b;
    starttimelapse();
    starttime = std::chrono::steady_clock::now();
}

[[noreturn]] static void notinitialized()
{
    std::fputs("\nBGI Error: Graphics not initialized (use 'initgraph')\n\n", stdout);
    std::fflush(stdout);
    std::exit(255);
}

void setcolor(int c)
{
    if (active == nullptr)
        notinitialized();
    drawcolour = c & 15;
}

static inline void plot(int x, int y, int c)
{
    if (static_cast<unsigned>(x) < screenwidth && static_cast<unsigned>(y) < screenheight)
        screen[y][x] = static_cast<uint8_t>(c);
}

void putpixel(int x, int y, int c)
{
    if (active == nullptr)
        notinitialized();
    plot(x, y, c & 15);
}

void circle(int x, int y, int r)
{
    if (active == nullptr)
        notinitialized();
    // A radius of 0 is drawn as 1, the four neighbours of the centre.
    if (r <= 0)
        r = 1;
    // Midpoint circle: one octant computed, mirrored into the other seven,
    // so the outline is symmetric and passes through (x +- r, y), (x, y +- r).
    int px = 0;
    int py = r;
    int d = 1 - r;
    while (px <= py) {
        plot(x + px, y + py, drawcolour);
        plot(x - px, y + py, drawcolour);
        plot(x + px, y - py, drawcolour);
        plot(x - px, y - py, drawcolour);
        plot(x + py, y + px, drawcolour);
        plot(x - py, y + px, drawcolour);
        plot(x + py, y - px, drawcolour);
        plot(x - py, y - px, drawcolour);
        if (d < 0) {
            d += 2 * px + 3;
        } else {
            d += 2 * (px - py) + 5;
            py--;
        }
        px++;
    }
}

void cleardevice()
{
    if (active == nullptr)
        notinitialized();
    std::memset(screen, 0, sizeof screen);
    textcursorhome();
}

int getpixel(int x, int y)
{
    if (static_cast<unsigned>(x) < screenwidth && static_cast<unsigned>(y) < screenheight)
        return screen[y][x];
    return 0;
}

static void reportstats()
{
    const char *want = std::getenv("SWINGBY_STATS");
    if (want == nullptr || std::strcmp(want, "1") != 0)
        return;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - starttime).count();
    double rate = seconds > 0 ? nopolls / seconds : 0;
    char seed[24] = "";
    if (runseedknown)
        std::snprintf(seed, sizeof seed, " seed=%u", runseed);
    std::fprintf(stderr, "steps=%ld seconds=%.3f steps_per_second=%.0f frames=%ld%s\n", nopolls, seconds, rate,
                 active->frames(), seed);
}

void closegraph()
{
    if (active == nullptr)
        return;
    const char *path = std::getenv("SWINGBY_SCREENSHOT");
    if (path != nullptr && *path != '\0') {
        char why[200];
        if (!writescreenshot(path, why, sizeof why))
            std::fprintf(stderr, "swingby: cannot write the screenshot %s: %s\n", path, why);
    }
    reportstats();
    active->stop();
    releasequitsignals();
    active = nullptr;
}

void restorecrtmode() {}
