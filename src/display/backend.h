// What the display layer shares with its backends; not for the program.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics.h"

// The screen in memory, row by row; only the program's thread touches it.
extern uint8_t screen[screenheight][screenwidth];

// Set from any thread or a signal handler when kbhit must ask the backend
// instead of answering no on its own: a key came in, a frame is wanted, or
// the program is to end.
extern std::atomic<int> keyattention;
extern std::atomic<int> quitrequested;

// How many more times kbhit may answer no without asking the backend.  The
// headless backend counts steps with it; the window backend keeps it large.
extern long quietpolls;

struct backend {
    const char *name;
    bool (*start)(); // false: the display did not start
    void (*stop)();
    int (*keywaiting)(); // kbhit once quietpolls or keyattention say so
    int (*readkey)();    // getch
    void (*waitkey)(long microseconds);
    // Console text.  A backend that draws its console on the screen leaves
    // write, readline and error null and gives show (the screen put before
    // the user) and linekey (the next key of a typed line, -1 once input
    // has ended); the others handle the text themselves.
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

// The backend SWINGBY_VIDEO names, or the default; null, after a line that
// lists the choices, for a name that is none of them.
const backend *choosebackend();

// The backend in use, null while the display is not up.
extern const backend *active;

// How often kbhit has answered no since the display started: the number of
// steps taken, since every such answer is followed by one.
extern long nopolls;

// The 16 EGA colours as 0xRRGGBB.
extern const uint32_t egapalette[16];
