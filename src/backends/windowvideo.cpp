#include "windowvideo.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "../display/backend.h"
#include "../display/console.h"
#include "../system/settings.h"
#include "windowdress.h"

namespace {

std::atomic<int> lost;

// Xlib's handler for a connection that has gone, which must not return
// (Xlib would then end the process from this thread, under the program's
// feet): the quit is asked for, and this thread waits for the end.
int onconnectionlost(void *)
{
    lost.store(1);
    quitrequested.store(1);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// Through the Xlib that SDL has loaded, so the program itself needs no
// Xlib to build or to run elsewhere.
void catchconnectionloss()
{
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    typedef int (*ioerrorhandler)(void *);
    auto sethandler = reinterpret_cast<ioerrorhandler (*)(ioerrorhandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    if (sethandler != nullptr)
        sethandler(onconnectionlost);
    dlclose(xlib);
}

SDL_Window *window;

// What the window shows, in the screen's colours, to find what a frame
// changes; and where it stands on the window's surface.
uint8_t onwindow[screenheight][screenwidth];
int surfacewidth, surfaceheight;

bool fellback(const char *driver)
{
    // SDL quietly takes a driver that shows nothing when there is no
    // display; that counts as a display that did not start, unless the user
    // asked for it by name.
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return false;
    const char *asked = settingtext("SDL_VIDEODRIVER");
    return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

// The drivers worth trying, where the user has not named one: those whose
// display the environment names.  SDL would otherwise try each in turn,
// and the Wayland library says on standard error why it found none
// ("error: XDG_RUNTIME_DIR is invalid..."), to the user who has no Wayland.
void choosedrivers()
{
    if (settingtext("SDL_VIDEODRIVER") != nullptr)
        return;
    char drivers[64] = "";
    if (settingtext("DISPLAY") != nullptr)
        std::strcat(drivers, "x11,");
    const char *wayland = settingtext("WAYLAND_DISPLAY");
    const char *runtime = settingtext("XDG_RUNTIME_DIR");
    if (wayland != nullptr) {
        char socket[4096];
        std::snprintf(socket, sizeof socket, "%s/%s", wayland[0] == '/' || runtime == nullptr ? "" : runtime,
                      wayland);
        struct stat st;
        if ((wayland[0] == '/' || runtime != nullptr) && stat(socket, &st) == 0)
            std::strcat(drivers, "wayland,");
    }
    // A console's own display, without X or Wayland.
    std::strcat(drivers, "kmsdrm");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
}

// The line for a window that could not open: which display was tried, and
// what works without it.
void nodisplay(char *failure, int size, const char *reason)
{
    const char *x = settingtext("DISPLAY"), *wayland = settingtext("WAYLAND_DISPLAY");
    const char *driver = settingtext("SDL_VIDEODRIVER");
    char x11shown[300] = "", waylandshown[300] = "", tried[800];
    if (x != nullptr)
        printable(x, x11shown, sizeof x11shown);
    if (wayland != nullptr)
        printable(wayland, waylandshown, sizeof waylandshown);
    if (driver != nullptr) {
        char shown[300];
        printable(driver, shown, sizeof shown);
        std::snprintf(tried, sizeof tried, "SDL_VIDEODRIVER=%s opens no display (%s)", shown, reason);
    } else if (x != nullptr && wayland != nullptr) {
        std::snprintf(tried, sizeof tried, "neither WAYLAND_DISPLAY=%s nor DISPLAY=%s can be opened", waylandshown,
                      x11shown);
    } else if (x != nullptr || wayland != nullptr) {
        std::snprintf(tried, sizeof tried, "the display %s=%s cannot be opened",
                      x != nullptr ? "DISPLAY" : "WAYLAND_DISPLAY", x != nullptr ? x11shown : waylandshown);
    } else {
        std::snprintf(tried, sizeof tried, "neither DISPLAY nor WAYLAND_DISPLAY names a display");
    }
    std::snprintf(failure, size,
                  "no window: %s; to run without one, set SWINGBY_VIDEO=headless or use the page in a "
                  "browser (make web)",
                  tried);
}

// The largest whole factor that fits the desktop; 0 when its size is not
// known.
int fittingscale()
{
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0)
        return 0;
    int s = r.w / screenwidth < r.h / screenheight ? r.w / screenwidth : r.h / screenheight;
    return s < 1 ? 1 : s;
}

} // namespace

void togglefullscreen()
{
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The rows top..bottom - 1 and columns left..right - 1 that hold every
// pixel where the two pictures differ; false where none does.
bool changedbox(const uint8_t a[screenheight][screenwidth], const uint8_t b[screenheight][screenwidth],
                SDL_Rect &box)
{
    int top, bottom;
    if (!changedrows(a, b, top, bottom))
        return false;
    int left = screenwidth, right = 0;
    for (int y = top; y < bottom; y++) {
        int l = 0;
        while (l < left && a[y][l] == b[y][l])
            l++;
        left = l;
        int r = screenwidth;
        while (r > right && a[y][r - 1] == b[y][r - 1])
            r--;
        right = r;
    }
    box = {left, top, right - left, bottom - top};
    return true;
}

// SDL's own window surface, drawn by this thread and handed to the display
// rect by rect: no renderer, so no OpenGL (which, on a machine without a
// GPU, is Mesa's software rasterizer, its threads and a hundred megabytes)
// and no scaling of a whole frame every 16 ms when a few pixels changed.
// The largest whole factor that fits, centred; the rest black, so every
// pixel stays square and sharp at any window size.
static void placement(int w, int h, int &scale, int &ox, int &oy)
{
    int sx = w / screenwidth, sy = h / screenheight;
    scale = sx < sy ? sx : sy;
    if (scale < 1)
        scale = 1;
    ox = (w - screenwidth * scale) / 2;
    oy = (h - screenheight * scale) / 2;
    if (ox < 0)
        ox = 0;
    if (oy < 0)
        oy = 0;
}

static int floordiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void picturepoint(int wx, int wy, int &x, int &y)
{
    SDL_Surface *surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    int scale = 1, ox = 0, oy = 0;
    if (surface != nullptr)
        placement(surface->w, surface->h, scale, ox, oy);
    x = floordiv(wx - ox, scale);
    y = floordiv(wy - oy, scale);
}

bool showscreen(const uint8_t shown[screenheight][screenwidth], bool whole)
{
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4)
        return false;
    if (surface->w != surfacewidth || surface->h != surfaceheight)
        whole = true;
    SDL_Rect box = {0, 0, screenwidth, screenheight};
    if (!whole && !changedbox(onwindow, shown, box))
        return false;
    int scale, ox, oy;
    placement(surface->w, surface->h, scale, ox, oy);
    uint32_t colours[16];
    for (int i = 0; i < 16; i++)
        colours[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(egapalette[i] >> 16),
                                static_cast<uint8_t>(egapalette[i] >> 8), static_cast<uint8_t>(egapalette[i]));
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    if (whole)
        SDL_FillRect(surface, nullptr, colours[0]);
    auto *base = static_cast<uint8_t *>(surface->pixels);
    for (int y = box.y; y < box.y + box.h; y++) {
        for (int rep = 0; rep < scale; rep++) {
            int py = oy + y * scale + rep;
            if (py >= surface->h)
                break;
            auto *row = reinterpret_cast<uint32_t *>(base + static_cast<long>(py) * surface->pitch);
            for (int x = box.x; x < box.x + box.w; x++) {
                uint32_t c = colours[shown[y][x] & 15];
                int px = ox + x * scale;
                for (int k = 0; k < scale && px + k < surface->w; k++)
                    row[px + k] = c;
            }
        }
        std::memcpy(onwindow[y] + box.x, shown[y] + box.x, static_cast<size_t>(box.w));
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (whole) {
        surfacewidth = surface->w;
        surfaceheight = surface->h;
        SDL_UpdateWindowSurface(window);
        return true;
    }
    SDL_Rect sent = {ox + box.x * scale, oy + box.y * scale, box.w * scale, box.h * scale};
    SDL_UpdateWindowSurfaceRects(window, &sent, 1);
    return true;
}

bool openvideo(char *failure, int size)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own surface, not one that SDL would keep in an OpenGL
    // texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The user's character set, as an X program has it, so that the title
    // and typed text pass between SDL and the server intact.  Only
    // LC_CTYPE: numbers are still read the C way.
    std::setlocale(LC_CTYPE, "");
    choosedrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        nodisplay(failure, size, SDL_GetError());
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        catchconnectionloss();
    if (driver == nullptr || fellback(driver)) {
        nodisplay(failure, size, driver == nullptr ? "none" : driver);
        SDL_Quit();
        return false;
    }
    // SDL opens no window wider or taller than 16384 pixels.
    int fits = fittingscale();
    int scale =
        static_cast<int>(settingnumber("SWINGBY_SCALE", 0, 1, 16384 / screenwidth, "the largest that fits"));
    if (fits > 0 && scale > fits) {
        warn("SWINGBY_SCALE=%d does not fit the desktop; using %d, the largest that fits", scale, fits);
        scale = fits;
    }
    if (scale == 0)
        scale = fits > 0 ? fits : 1;
    // Hidden until it is dressed (its icon, its least size), so that a
    // person or a script sees it whole from the first.
    window = SDL_CreateWindow("swingby", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth * scale,
                              screenheight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::snprintf(failure, size, "%s", SDL_GetError());
        SDL_Quit();
        return false;
    }
    surfacewidth = 0;
    surfaceheight = 0;
    dresswindow(window);
    SDL_ShowWindow(window);
    SDL_StartTextInput();
    return true;
}

void closevideo()
{
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

SDL_Window *videowindow()
{
    return window;
}

bool videolost()
{
    return lost.load() != 0;
}
