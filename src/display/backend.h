// What a backend must do, the backends and the choice of one, and what the
// display layer, the backends and the system's services share: the quit
// flag, the step budget, the backend in use, the palette, changed rows.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics.h"

// Set from any thread or a signal handler when the program is to end.
extern std::atomic<int> quitrequested;

// How kbhit meets a backend.  The run loop takes its steps in batches, and
// before each batch kbhit asks the backend's keywaiting whether a key is
// waiting; a batch is at most 8192 steps, so a key, a frame the window asks
// for, the page's turn or a signal waits no longer than that.
//
// stepsuntilkey counts the steps that may be taken before the next key can
// be waiting; every step taken counts it down by one, and no batch takes
// more.  The headless display sets it to SWINGBY_STEPS_PER_KEY whenever a
// key is read and says a key is waiting once it reaches 0, so each key is
// read after exactly that many steps (as the page does with scripted keys).
// A display whose keys come from a person leaves it at keysanytime and
// answers from its queue.  The pace is kbhit's own: where a batch would run
// ahead of it, kbhit waits with the backend's waitkey and then asks again.
// While a flight plays (flightlog.h), the flight owns the count: it is the
// steps before the flight's next key, and a key the display says is waiting
// is the user's, taken and dropped.
extern long long stepsuntilkey;
constexpr long long keysanytime = 1LL << 62;

// The step count and the budget from 0 again, as the display starts.
void startkeyboard();

struct backend {
    const char *name;
    bool (*start)(); // false: the display did not start
    void (*stop)();
    int (*keywaiting)();                // before each batch of steps: non-zero for a key or the end
    int (*readkey)();                   // getch
    void (*waitkey)(long microseconds); // returns early for a key or the end
    // Console text, which every display shows on its screen.  A backend
    // whose user types on the screen leaves write, readline and error null
    // and gives show (the screen put before the user) and linekey (the next
    // key of a typed line, -1 once input has ended); the headless one
    // writes the text, reads the line and tells errors on its streams too.
    void (*write)(const char *text);
    int (*readline)(char *buf, int size);
    void (*error)(const char *text);
    void (*show)();
    int (*linekey)();
    long (*frames)();
    // What the run is (title) and, where not null, what a command just did
    // (note, shown for a few seconds).
    void (*status)(const char *title, const char *note);
};

extern const backend headlessbackend;
extern const backend windowbackend;
extern const backend webbackend;

// The backends of this build, the default first.
extern const backend *const backends[];
extern const int backendcount;

// The backend SWINGBY_VIDEO names, or the default; the default too, after a
// line that lists the choices, for a name that is none of them.
const backend *choosebackend();

// The backend in use, null while the display is not up.
extern const backend *active;

// The 16 EGA colours as 0xRRGGBB.
extern const uint32_t egapalette[16];

// The rows top..bottom - 1 that hold every pixel where two pictures of the
// screen differ (what a backend shows against what it showed last); false
// where none does.
bool changedrows(const uint8_t a[screenheight][screenwidth], const uint8_t b[screenheight][screenwidth], int &top,
                 int &bottom);
