// The window display, on SDL2.
//
// A presenter thread owns everything of SDL: it opens the window, pumps
// events about every millisecond, turns key presses into PC console codes
// and presents a copy of the screen about every 16 ms.  The program's own
// thread never calls SDL; it hands over a copy of the screen when the
// presenter asks for one (through keyattention, so the per-step kbhit
// stays a counter and one relaxed load) and takes keys from a queue.

#include <SDL.h>

#include <chrono>
#include <climits>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "backend.h"
#include "console.h"
#include "keys.h"
#include "settings.h"
#include "textscreen.h"
#include "windowdress.h"

namespace {

std::thread presenter;
std::mutex lock;                 // guards everything below that is not atomic
std::condition_variable changed; // a key came, the presenter started or failed
int startstate;                  // 0 starting, 1 running, -1 failed
char failure[256];

uint8_t snapshot[screenheight][screenwidth];
bool snapshotfresh;

keyring keys;

std::atomic<int> stopping;
std::atomic<int> framewanted;
std::atomic<long> framecount;

void pushextended(int scancode)
{
    std::lock_guard<std::mutex> hold(lock);
    keyringpush(keys, 0);
    keyringpush(keys, scancode);
}

void pushcharacter(int code)
{
    std::lock_guard<std::mutex> hold(lock);
    keyringpush(keys, code);
}

// PC scan codes of the keys that have no character.
int extendedcode(SDL_Scancode s)
{
    switch (s) {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_F11: return 133;
    case SDL_SCANCODE_F12: return 134;
    default:
        if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
            return 59 + (s - SDL_SCANCODE_F1);
        return -1;
    }
}

bool iskeypaddigit(SDL_Scancode s)
{
    return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

// Whether the text event that follows a key press in the same batch (the
// X server sends both for one press) is the keypad's digit or point.  SDL's
// idea of Num Lock can disagree with the server's; the text cannot.
bool keypadtyped(const SDL_Event *events, int n, int i)
{
    for (int j = i + 1; j < n; j++) {
        if (events[j].type == SDL_KEYDOWN)
            return false;
        if (events[j].type == SDL_TEXTINPUT) {
            const char *t = events[j].text.text;
            return t[0] != '\0' && t[1] == '\0' && std::strchr("0123456789.,", t[0]) != nullptr;
        }
    }
    return false;
}

SDL_Window *window;
SDL_Renderer *renderer;
SDL_Texture *texture;

void togglefullscreen()
{
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The codes a PC console gives for Ctrl with a key that is no letter:
// Ctrl+Enter is a line feed, Ctrl+[ Escape, and so on up to Ctrl+- (the
// key of "_"); 0 for the others.
int ctrlcode(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 10;
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    case SDLK_6: return 30;
    case SDLK_MINUS: return 31;
    default: return 0;
    }
}

// Returns the character that the key's own text event, right after it,
// would type again, and is not to count (Ctrl+- has given 31, and the
// server may still send "-"); 0 for none.
int keydown(const SDL_Event *events, int n, int i)
{
    const SDL_Keysym &k = events[i].key.keysym;
    if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
        togglefullscreen();
        return 0;
    }
    if ((k.mod & KMOD_CTRL) && ctrlcode(k.sym) != 0) {
        pushcharacter(ctrlcode(k.sym));
        return k.sym < 128 ? static_cast<int>(k.sym) : 0;
    }
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: pushcharacter(13); return 0;
    case SDLK_ESCAPE: pushcharacter(27); return 0;
    case SDLK_TAB: pushcharacter(9); return 0;
    case SDLK_BACKSPACE: pushcharacter(8); return 0;
    default: break;
    }
    if ((k.mod & KMOD_CTRL) && k.sym >= SDLK_a && k.sym <= SDLK_z) {
        pushcharacter(k.sym - SDLK_a + 1);
        return 0;
    }
    if (iskeypaddigit(k.scancode) && keypadtyped(events, n, i))
        return 0; // its text event gives the digit
    int scan = extendedcode(k.scancode);
    if (scan >= 0)
        pushextended(scan);
    // Everything else with a character comes as text; modifiers alone and
    // keys a PC keyboard did not have (Pause, Print Screen, the Super
    // keys, media keys) yield nothing.
    return 0;
}

// Typed text arrives as UTF-8; the console has Latin-1 codes.
void textinput(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0) {
        long code = utf8next(s);
        if (code >= 32 && code <= 255 && code != 127)
            pushcharacter(static_cast<int>(code));
    }
}

// Returns whether the batch held keys (or a request to end).
bool handlebatch(const SDL_Event *events, int n)
{
    bool keys = false;
    int given = 0; // the text the last key has given already
    for (int i = 0; i < n; i++) {
        switch (events[i].type) {
        case SDL_QUIT:
            quitrequested.store(1);
            keys = true;
            break;
        case SDL_KEYDOWN:
            given = keydown(events, n, i);
            keys = true;
            break;
        case SDL_TEXTINPUT:
            // The text of a press comes right after its key event.
            if (given == 0 || events[i].text.text[0] != given || events[i].text.text[1] != '\0')
                textinput(events[i].text.text);
            given = 0;
            keys = true;
            break;
        default: given = 0; break;
        }
    }
    if (keys) {
        // A copy made before the program has seen these keys is not shown:
        // the next frame on the window must hold their effect.
        {
            std::lock_guard<std::mutex> hold(lock);
            snapshotfresh = false;
        }
        keyattention.store(1);
        changed.notify_all();
    }
    return keys;
}

uint8_t shown[screenheight][screenwidth];
uint32_t pixels[screenheight][screenwidth];

void present()
{
    for (int y = 0; y < screenheight; y++)
        for (int x = 0; x < screenwidth; x++)
            pixels[y][x] = 0xFF000000u | egapalette[shown[y][x] & 15];
    SDL_UpdateTexture(texture, nullptr, pixels, sizeof pixels[0]);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    framecount.fetch_add(1);
}

bool fellback(const char *driver)
{
    // SDL quietly takes a driver that shows nothing when there is no
    // display; that counts as a display that did not start, unless the user
    // asked for it by name.
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return false;
    const char *asked = std::getenv("SDL_VIDEODRIVER");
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

bool opendisplay()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The user's character set, as an X program has it, so that the title
    // and typed text pass between SDL and the server intact.  Only
    // LC_CTYPE: numbers are still read the C way.
    std::setlocale(LC_CTYPE, "");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::snprintf(failure, sizeof failure, "%s", SDL_GetError());
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || fellback(driver)) {
        std::snprintf(failure, sizeof failure, "no display to open a window on (SDL found only '%s')",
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
    if (renderer != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr && softwaregl(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer != nullptr)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenwidth,
                                    screenheight);
    if (texture == nullptr) {
        std::snprintf(failure, sizeof failure, "%s", SDL_GetError());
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

void closedisplay()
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

void presenterloop()
{
    bool ok = opendisplay();
    {
        std::lock_guard<std::mutex> hold(lock);
        startstate = ok ? 1 : -1;
    }
    changed.notify_all();
    if (!ok)
        return;

    std::memset(shown, 0, sizeof shown);
    present();
    const auto framegap = std::chrono::milliseconds(16);
    // A key's effect shows once the program has taken some steps after its
    // command, so a key moves the frame clock: the next frame is asked for
    // this soon after it, and none in between.
    const auto keyframegap = std::chrono::milliseconds(2);
    auto lastrequest = std::chrono::steady_clock::now();
    static SDL_Event events[256];
    while (stopping.load() == 0) {
        SDL_PumpEvents();
        int n;
        while ((n = SDL_PeepEvents(events, 256, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            if (handlebatch(events, n)) {
                framewanted.store(0);
                lastrequest = std::chrono::steady_clock::now() + keyframegap - framegap;
            }
            for (int i = 0; i < n; i++) {
                dressevent(window, events[i]);
                if (events[i].type == SDL_WINDOWEVENT)
                    present(); // a resize or an expose
            }
        }
        dresstick(window);
        // Frames on a fixed 16 ms schedule, so the rate does not drift
        // below 60 a second with the time each loop takes.
        auto now = std::chrono::steady_clock::now();
        if (now - lastrequest >= framegap) {
            lastrequest = now - lastrequest >= 2 * framegap ? now : lastrequest + framegap;
            framewanted.store(1);
            keyattention.store(1);
        }
        bool fresh;
        {
            std::lock_guard<std::mutex> hold(lock);
            fresh = snapshotfresh;
            if (fresh) {
                std::memcpy(shown, snapshot, sizeof shown);
                snapshotfresh = false;
            }
        }
        if (fresh)
            present();
        SDL_Delay(1);
    }
    closedisplay();
}

// The program's thread: a copy of the screen for the presenter.
void handframe()
{
    std::lock_guard<std::mutex> hold(lock);
    std::memcpy(snapshot, screen, sizeof snapshot);
    snapshotfresh = true;
}

bool windowstart()
{
    startstate = 0;
    keyringclear(keys);
    snapshotfresh = false;
    stopping.store(0);
    framecount.store(0);
    framewanted.store(0);
    quietpolls = LONG_MAX;
    presenter = std::thread(presenterloop);
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [] { return startstate != 0; });
    if (startstate < 0) {
        hold.unlock();
        presenter.join();
        std::fprintf(stderr, "swingby: %s\n", failure);
        return false;
    }
    return true;
}

void windowstop()
{
    stopping.store(1);
    presenter.join();
}

int windowkeywaiting()
{
    if (quitrequested.load() != 0)
        return 1; // and keyattention stays set, so every later kbhit says so
    keyattention.store(0);
    quietpolls = LONG_MAX;
    std::lock_guard<std::mutex> hold(lock);
    if (keys.count > 0) {
        keyattention.store(1); // until the queue is empty, kbhit must look here
        return 1;
    }
    // The copy is made under the same lock as the look at the queue, so no
    // key can come in between: every copy shows all keys handed over.
    if (framewanted.exchange(0) != 0) {
        std::memcpy(snapshot, screen, sizeof snapshot);
        snapshotfresh = true;
    }
    return 0;
}

// Waits up to the given time for a key or a quit; true when one is there.
// A signal handler cannot wake a condition variable, hence the slices.
bool waitforkey(std::unique_lock<std::mutex> &hold, std::chrono::microseconds longest)
{
    auto until = std::chrono::steady_clock::now() + longest;
    while (keys.count == 0 && quitrequested.load() == 0) {
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return false;
        auto slice = std::chrono::duration_cast<std::chrono::microseconds>(until - now);
        if (slice > std::chrono::milliseconds(10))
            slice = std::chrono::milliseconds(10);
        changed.wait_for(hold, slice);
    }
    return true;
}

// The next key for the program, -1 once it is to end.
int nextkey()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!waitforkey(hold, std::chrono::seconds(1))) {
    }
    if (quitrequested.load() != 0)
        return -1;
    return keyringpop(keys);
}

int windowreadkey()
{
    int code = nextkey();
    return code < 0 ? 0 : code;
}

// A paced run waits here between steps: frames go over at the frame
// clock's pace, not at every wait, however short the waits are.
void windowwaitkey(long microseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    for (;;) {
        if (framewanted.exchange(0) != 0)
            handframe();
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return;
        auto slice = std::chrono::duration_cast<std::chrono::microseconds>(until - now);
        if (slice > std::chrono::milliseconds(16))
            slice = std::chrono::milliseconds(16);
        std::unique_lock<std::mutex> hold(lock);
        if (waitforkey(hold, slice))
            return;
    }
}

void windowwrite(const char *text)
{
    textwrite(text);
    handframe();
}

int windowreadline(char *buf, int size)
{
    return textreadline(buf, size, nextkey, handframe);
}

void windowerror(const char *text)
{
    textwrite(text);
    textwrite("\n");
    handframe();
}

long windowframes()
{
    return framecount.load();
}

} // namespace

const backend windowbackend = {
    "window",    windowstart,    windowstop,  windowkeywaiting, windowreadkey, windowwaitkey,
    windowwrite, windowreadline, windowerror, windowframes,     windowstatus,
};
