// The browser display: the screen is put into the page's canvas, keys come
// from the page's keyboard events, and the program's one loop gives the
// browser its turn from inside kbhit (webframe.h).
//
// With SWINGBY_KEYS set, the keys are that text instead, each arriving after
// SWINGBY_STEPS_PER_KEY steps as on the headless display, so a page shows
// exactly the picture a headless run makes.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>

#include "../display/backend.h"
#include "../display/console.h"
#include "../display/events.h"
#include "../display/keyboard.h"
#include "../display/keyring.h"
#include "../display/textscreen.h"
#include "../system/settings.h"
#include "webframe.h"

namespace {

// The longest sleep at a prompt before the program looks again; a key
// wakes it sooner.
constexpr double promptsleep = 100;

keyring keys;

const char *script; // scripted keys, or null
long long stepsperkey;

EM_JS(void, webfullscreen, (), { Module.swingbyFullscreen(); });
// The page decides where a run's title and a command's outcome show.
EM_JS(void, webshowstatus, (const char *title, const char *note), {
    if (Module.swingbyStatus)
        Module.swingbyStatus(UTF8ToString(title), note ? UTF8ToString(note) : null);
});

// What happened, for the page (see events.h).  Names reach it decoded as
// the browser's file system decodes them, so it finds the files by them.
EM_JS(void, webevent, (const char *what, const char *name, int value), {
    if (Module.swingbyEvent)
        Module.swingbyEvent(UTF8ToString(what), name ? UTF8ToString(name) : null, value);
});

// At full speed the probe relaunches thousands of times a second, each at
// the end of a batch of steps: the page hears of them at its next turn, as
// a count, rather than by a call into it each, and before any other event.
int relaunchesuntold;
bool lastescaped;

void tellrelaunches()
{
    if (relaunchesuntold == 0)
        return;
    webevent(lastescaped ? "escaped" : "relaunched", nullptr, relaunchesuntold);
    relaunchesuntold = 0;
}

void tell(const char *what, const char *name, int value)
{
    tellrelaunches();
    webevent(what, name, value);
}

void pageturn()
{
    tellrelaunches();
    turnnow();
}

bool pageturnfor(double milliseconds)
{
    tellrelaunches();
    return turnfor(milliseconds);
}

void pushkey(int code)
{
    keyringpush(keys, code);
    waketurn();
}

void pushextended(int scancode)
{
    pushkey(0);
    pushkey(scancode);
}

// The first character of UTF-8 text, or -1 if there is more than one.
int onecharacter(const char *s)
{
    const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
    long code = utf8next(u);
    return *u == 0 ? static_cast<int>(code) : -1;
}

struct named {
    const char *name;
    int scancode;
};

// PC scan codes by KeyboardEvent.key, and for the keypad by .code.
const named extendedkeys[] = {
    {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77}, {"Home", 71}, {"End", 79},
    {"PageUp", 73},  {"PageDown", 81},  {"Insert", 82},    {"Delete", 83},     {"F1", 59},   {"F2", 60},
    {"F3", 61},      {"F4", 62},        {"F5", 63},        {"F6", 64},         {"F7", 65},   {"F8", 66},
    {"F9", 67},      {"F10", 68},       {"F11", 133},      {"F12", 134},
};
const named keypadkeys[] = {
    {"Numpad8", 72}, {"Numpad2", 80}, {"Numpad4", 75}, {"Numpad6", 77},       {"Numpad7", 71}, {"Numpad1", 79},
    {"Numpad9", 73}, {"Numpad3", 81}, {"Numpad0", 82}, {"NumpadDecimal", 83}, {"Numpad5", 76},
};

int lookup(const named *table, int n, const char *name)
{
    for (int i = 0; i < n; i++)
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].scancode;
    return -1;
}

EM_BOOL onkey(int, const EmscriptenKeyboardEvent *e, void *)
{
    if (script != nullptr)
        return EM_FALSE; // a scripted run takes no keys from the page
    int c = onecharacter(e->key);
    if (std::strcmp(e->key, "Enter") == 0 && e->altKey) {
        webfullscreen();
        return EM_TRUE;
    }
    // The browser's own: its shortcuts with Ctrl, Alt or Meta, reload (F5),
    // full screen (F11) and its tools (F12).  The program never sees them.
    if (e->ctrlKey || e->altKey || e->metaKey)
        return EM_FALSE;
    if (std::strcmp(e->key, "F5") == 0 || std::strcmp(e->key, "F11") == 0 || std::strcmp(e->key, "F12") == 0)
        return EM_FALSE;
    if (std::strcmp(e->key, "Enter") == 0)
        c = 13;
    else if (std::strcmp(e->key, "Escape") == 0)
        c = 27;
    else if (std::strcmp(e->key, "Tab") == 0)
        c = 9;
    else if (std::strcmp(e->key, "Backspace") == 0)
        c = 8;
    if (c >= 0 && c <= 255 && (c >= 32 || c == 13 || c == 27 || c == 9 || c == 8) && c != 127) {
        pushkey(c); // with Num Lock on the keypad's keys are digits here
        return EM_TRUE;
    }
    int scan = std::strncmp(e->code, "Numpad", 6) == 0
                   ? lookup(keypadkeys, sizeof keypadkeys / sizeof keypadkeys[0], e->code)
                   : lookup(extendedkeys, sizeof extendedkeys / sizeof extendedkeys[0], e->key);
    if (scan >= 0) {
        pushextended(scan);
        return EM_TRUE;
    }
    return EM_FALSE; // modifiers alone and keys a PC keyboard did not have
}

} // namespace

// The page's own buttons: the codes a key would give, into the same queue.
extern "C" EMSCRIPTEN_KEEPALIVE void webpadkey(int code)
{
    if (script == nullptr && code >= 0 && code <= 255)
        pushkey(code);
}

namespace {

bool webstart()
{
    keyringclear(keys);
    script = settingtextorempty("SWINGBY_KEYS"); // empty: no keys, so the run ends after stepsperkey steps
    stepsperkey = settingnumber("SWINGBY_STEPS_PER_KEY", 100000, 0, 1000000000000LL);
    stepsuntilkey = script != nullptr ? stepsperkey : keysanytime;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onkey);
    presentall();
    present();
    return true;
}

void webstop()
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    tellrelaunches();
    present();
}

// The browser gets its turn a few times a frame of stepping; scripted keys
// come after SWINGBY_STEPS_PER_KEY steps each, the page's as they are
// pressed.
int webkeywaiting()
{
    if (turndue())
        pageturn();
    if (quitrequested.load() != 0)
        return 1;
    if (script != nullptr)
        return stepsuntilkey <= 0;
    return keys.count > 0;
}

int scriptkey()
{
    if (*script == '\0')
        return -1;
    return static_cast<unsigned char>(*script++);
}

// The next key, waiting for one if need be; -1 once the program is to end.
int nextkey()
{
    if (script != nullptr)
        return scriptkey();
    while (keys.count == 0) {
        if (quitrequested.load() != 0)
            return -1;
        pageturnfor(promptsleep);
    }
    return keyringpop(keys);
}

int webreadkey()
{
    int code = nextkey();
    if (script != nullptr)
        stepsuntilkey = stepsperkey;
    return code < 0 ? 0 : code;
}

// A paced wait lasts a frame at least, and the steps due by then are taken
// at once; a key or the pace ends it sooner.  It sleeps once however many
// keys wait, since paused they stay.
void webwaitkey(long microseconds)
{
    double now = emscripten_get_now();
    double until = now + (microseconds / 1000.0 > framemilliseconds ? microseconds / 1000.0 : framemilliseconds);
    while (pageturnfor(until - now) && keys.count == 0) {
        now = emscripten_get_now();
        if (until - now < 1)
            return;
    }
}

// The console is drawn on the screen; a scripted run's typed line is not
// shown key by key, since no one watches it being typed.
void webshow()
{
    if (script == nullptr)
        present();
}

// A scripted line ends at '\n', as a typed one at Enter.
int linekey()
{
    int c = nextkey();
    return script != nullptr && c == '\n' ? 13 : c;
}

long webframes()
{
    return presentcount();
}

void webstatus(const char *title, const char *note)
{
    webshowstatus(title, note);
}

} // namespace

const backend webbackend = {
    "web",   webstart, webstop, webkeywaiting, webreadkey, webwaitkey, nullptr,
    nullptr, nullptr,  webshow, linekey,       webframes,  webstatus,
};

// The page's speed control and pause.
extern "C" EMSCRIPTEN_KEEPALIVE void webpace(double rate, int paused)
{
    setpace(rate, paused != 0);
    waketurn();
}

void eventwritten(const char *name)
{
    tell("written", name, 0);
}

void eventread(const char *name)
{
    tell("read", name, 0);
}

void eventprompt(bool open)
{
    tell(open ? "prompt" : "promptclosed", nullptr, 0);
}

void eventrelaunched(bool escaped)
{
    relaunchesuntold++;
    lastescaped = escaped;
}

EM_JS(void, webcheckpoint, (const uint8_t *bytes, int length, double steps, double spacing), {
    if (Module.swingbyCheckpoint)
        Module.swingbyCheckpoint(HEAPU8.slice(bytes, bytes + length), steps, spacing);
});

// Steps are whole numbers far below 2^53, exact as doubles.
void eventcheckpoint(const uint8_t *bytes, long length, long long steps, long long spacing)
{
    webcheckpoint(bytes, static_cast<int>(length), static_cast<double>(steps), static_cast<double>(spacing));
}

void eventtakenover()
{
    tell("takenover", nullptr, 0);
}

// The last picture first, so the page's canvas shows the end as it is.
void eventended(int status)
{
    present();
    tell("ended", nullptr, status);
}
