#include "windowvideo.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "../display/backend.h"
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
SDL_Renderer *renderer;
SDL_Texture *texture;
uint32_t pixels[screenheight][screenwidth];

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

// Whether the renderer draws through OpenGL on a software rasterizer (as
// Mesa does on a machine without a GPU): SDL's own software renderer then
// does the same work for a fraction of the processor time.
bool softwaregl(SDL_Renderer *r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    typedef const unsigned char *(*glgetstring)(unsigned);
    auto getstring = reinterpret_cast<glgetstring>(SDL_GL_GetProcAddress("glGetString"));
    if (getstring == nullptr)
        return false;
    const unsigned glrenderer = 0x1F01;
    const char *name = reinterpret_cast<const char *>(getstring(glrenderer));
    return name != nullptr && (std::strstr(name, "llvmpipe") != nullptr ||
                               std::strstr(name, "softpipe") != nullptr || std::strstr(name, "swrast") != nullptr);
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

void showscreen(const uint8_t shown[screenheight][screenwidth])
{
    for (int y = 0; y < screenheight; y++)
        for (int x = 0; x < screenwidth; x++)
            pixels[y][x] = 0xFF000000u | egapalette[shown[y][x] & 15];
    SDL_UpdateTexture(texture, nullptr, pixels, sizeof pixels[0]);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

bool openvideo(char *failure, int size)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The user's character set, as an X program has it, so that the title
    // and typed text pass between SDL and the server intact.  Only
    // LC_CTYPE: numbers are still read the C way.
    std::setlocale(LC_CTYPE, "");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::snprintf(failure, size, "%s", SDL_GetError());
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        catchconnectionloss();
    if (driver == nullptr || fellback(driver)) {
        std::snprintf(failure, size, "no display to open a window on (SDL found only '%s')",
                      driver == nullptr ? "nothing" : driver);
        SDL_Quit();
        return false;
    }
    // SDL opens no window wider or taller than 16384 pixels.
    int fits = fittingscale();
    int scale =
        static_cast<int>(settingnumber("SWINGBY_SCALE", 0, 1, 16384 / screenwidth, "the largest that fits"));
    if (fits > 0 && scale > fits) {
        std::fprintf(stderr,
                     "swingby: SWINGBY_SCALE=%d does not fit the desktop; using %d, the largest that fits\n",
                     scale, fits);
        scale = fits;
    }
    if (scale == 0)
        scale = fits > 0 ? fits : 1;
    // Hidden until the renderer is made: making it may replace the window
    // (for OpenGL), and a person or a script should see only the last one.
    window = SDL_CreateWindow("swingby", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth * scale,
                              screenheight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window != nullptr)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr && settingtext("SDL_RENDER_DRIVER") == nullptr && softwaregl(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer != nullptr)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenwidth,
                                    screenheight);
    if (texture == nullptr) {
        std::snprintf(failure, size, "%s", SDL_GetError());
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        SDL_Quit();
        return false;
    }
    // Whole factors only, the rest letterboxed, so every pixel stays square
    // and sharp at any window size.
    SDL_RenderSetLogicalSize(renderer, screenwidth, screenheight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    dresswindow(window);
    SDL_ShowWindow(window);
    SDL_StartTextInput();
    return true;
}

void closevideo()
{
    SDL_StopTextInput();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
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
