// The browser display: the screen is put into the page's canvas, keys come
// from the page's keyboard events, and the program's one loop gives the
// browser its turn from inside kbhit (webframe.h).
//
// With SWINGBY_KEYS set, the keys are that text instead, each arriving after
// SWINGBY_STEPS_PER_KEY steps as on the headless display, so a page shows
// exactly the picture a headless run makes.

#include <emscripten.h>

#include <cstdlib>

#include "../display/backend.h"
#include "../display/console.h"
#include "../display/events.h"
#include "../display/keyboard.h"
#include "../display/keyring.h"
#include "../display/pointer.h"
#include "../system/settings.h"
#include "webframe.h"

namespace {

// The longest sleep at a prompt before the program looks again; a key
// wakes it sooner.
constexpr double promptsleep = 100;

keyring keys;

const char *script; // scripted keys, or null
long long stepsperkey;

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

} // namespace

// The page's keys and buttons, as the codes a PC keyboard gives (a key
// without a character code as 0 and its scan code): the page decides which
// keys are the program's (keys.js).
extern "C" EMSCRIPTEN_KEEPALIVE void webkey(int code)
{
    if (script == nullptr && code >= 0 && code <= 255)
        pushkey(code);
}

// The canvas's pointer (pointer.h), at the screen's pixel the page found
// under it.
extern "C" EMSCRIPTEN_KEEPALIVE void webpointer(int kind, int x, int y)
{
    if (script != nullptr || kind < pointerpress || kind > pointerstrength)
        return;
    keyringpushpointer(keys, pointercode(static_cast<pointerkind>(kind), x, y));
    waketurn();
}

namespace {

bool webstart()
{
    keyringclear(keys);
    script = settingtextorempty("SWINGBY_KEYS"); // empty: no keys, so the run ends after stepsperkey steps
    stepsperkey = settingnumber("SWINGBY_STEPS_PER_KEY", 100000, 0, 1000000000000LL);
    stepsuntilkey = script != nullptr ? stepsperkey : keysanytime;
    presentall();
    present();
    return true;
}

void webstop()
{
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

void eventediting(const char *words)
{
    tell(words != nullptr ? "editing" : "edited", words, 0);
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
