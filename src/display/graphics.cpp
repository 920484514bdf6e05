#include "graphics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "textscreen.h"

uint8_t screen[screenheight][screenwidth];

const uint32_t egapalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Null while the display is not up, which every drawing operation checks.
const backend *active;

static bool driverregistered;
static int drawcolour = 15;

void EGAVGA_driver() {}

int registerbgidriver(void (*driver)())
{
    if (driver != EGAVGA_driver)
        return -1;
    driverregistered = true;
    return 9;
}

void initgraph(short *graphdriver, short *graphmode, const char *)
{
    active = nullptr;
    if (!driverregistered || *graphdriver != 9 || *graphmode != 2)
        return;
    const backend *b = choosebackend();
    std::memset(screen, 0, sizeof screen);
    textcursorhome();
    drawcolour = 15;
    quitrequested.store(0);
    startkeyboard();
    if (!b->start())
        return;
    active = b;
}

[[noreturn]] static void notinitialized()
{
    std::fputs("\nBGI Error: Graphics not initialized (use 'initgraph')\n\n", stdout);
    // Without the clean-up of exit: a display that never answered may still
    // hold a thread inside its library, whose data that clean-up would free
    // under it.
    std::fflush(nullptr);
    std::_Exit(255);
}

void requiredisplay()
{
    if (active == nullptr)
        notinitialized();
}

void setcolor(int c)
{
    if (active == nullptr)
        notinitialized();
    drawcolour = c & 15;
}

int getcolor()
{
    return drawcolour;
}

void putpixel(int x, int y, int c)
{
    requiredisplay();
    plotpixel(x, y, c);
}

namespace {

// Midpoint circle: one octant computed, mirrored into the other seven, so
// the outline is symmetric and passes through (x +- r, y), (x, y +- r).
// Unclipped when the whole outline is on the screen, as nearly every
// planet's is: the field is drawn again at every relaunch, thousands of
// times a second at full speed.
template <bool clip> void outline(int x, int y, int r, int c)
{
    auto plot = [c](int px, int py) {
        if (clip)
            plotpixel(px, py, c);
        else
            screen[py][px] = static_cast<uint8_t>(c);
    };
    int px = 0;
    int py = r;
    int d = 1 - r;
    while (px <= py) {
        plot(x + px, y + py);
        plot(x - px, y + py);
        plot(x + px, y - py);
        plot(x - px, y - py);
        plot(x + py, y + px);
        plot(x - py, y + px);
        plot(x + py, y - px);
        plot(x - py, y - px);
        if (d < 0) {
            d += 2 * px + 3;
        } else {
            d += 2 * (px - py) + 5;
            py--;
        }
        px++;
    }
}

} // namespace

void circle(int x, int y, int r)
{
    if (active == nullptr)
        notinitialized();
    // A radius of 0 is drawn as 1, the four neighbours of the centre.
    if (r <= 0)
        r = 1;
    // In 64 bits, since x and r may be any ints.
    const long long left = static_cast<long long>(x) - r, right = static_cast<long long>(x) + r;
    const long long top = static_cast<long long>(y) - r, bottom = static_cast<long long>(y) + r;
    if (left >= 0 && right < screenwidth && top >= 0 && bottom < screenheight)
        outline<false>(x, y, r, drawcolour);
    else
        outline<true>(x, y, r, drawcolour);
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

void closegraph()
{
    if (active == nullptr)
        return;
    active->stop();
    active = nullptr;
}

void restorecrtmode() {}

bool changedrows(const uint8_t a[screenheight][screenwidth], const uint8_t b[screenheight][screenwidth], int &top,
                 int &bottom)
{
    top = 0;
    while (top < screenheight && std::memcmp(a[top], b[top], screenwidth) == 0)
        top++;
    if (top == screenheight)
        return false;
    bottom = screenheight;
    while (std::memcmp(a[bottom - 1], b[bottom - 1], screenwidth) == 0)
        bottom--;
    return true;
}
