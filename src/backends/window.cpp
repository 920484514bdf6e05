// The window display, on SDL2.
//
// A presenter thread owns everything of SDL: it opens the window, pumps
// events about every millisecond, turns key presses into PC console codes
// and presents a copy of the screen about every 16 ms.  The program's own
// thread never calls SDL; it hands over a copy of the screen when the
// presenter asks for one (kbhit looks before each batch of steps) and takes
// keys from a queue.

#include <SDL.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "../display/backend.h"
#include "../display/console.h"
#include "../display/keyring.h"
#include "../display/pointer.h"
#include "../display/textscreen.h"
#include "../system/settings.h"
#include "windowdress.h"
#include "windowkeys.h"
#include "windowpointer.h"
#include "windowvideo.h"

namespace {

std::thread presenter;
std::mutex lock;                 // guards everything below that is not atomic
std::condition_variable changed; // a key came, the presenter started or failed
int startstate;                  // 0 starting, 1 running, -1 failed
char failure[2000];

uint8_t snapshot[screenheight][screenwidth];
bool snapshotfresh;

keyring keys;

std::atomic<int> stopping;
std::atomic<int> presenterended;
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

void pushpointer(int code)
{
    std::lock_guard<std::mutex> hold(lock);
    keyringpushpointer(keys, code);
}

// Returns whether the batch held keys, pointer events (or a request to
// end).
bool handlebatch(const SDL_Event *events, int n)
{
    static const keysink sink = {pushcharacter, pushextended, togglefullscreen};
    bool keyed = translatekeys(events, n, sink);
    bool pointed = translatepointer(events, n, pushpointer);
    if (!keyed && !pointed)
        return false;
    // A copy made before the program has seen these keys is not shown: the
    // next frame on the window must hold their effect.
    {
        std::lock_guard<std::mutex> hold(lock);
        snapshotfresh = false;
    }
    changed.notify_all();
    return true;
}

uint8_t shown[screenheight][screenwidth];

// whole after the window changed (a resize, an expose): everything drawn
// again, not only what changed since the last frame.
void present(bool whole = false)
{
    if (showscreen(shown, whole))
        framecount.fetch_add(1);
}

void presenterloop()
{
    bool ok = openvideo(failure, sizeof failure);
    {
        std::lock_guard<std::mutex> hold(lock);
        startstate = ok ? 1 : -1;
    }
    changed.notify_all();
    if (!ok) {
        presenterended.store(1);
        return;
    }

    std::memset(shown, 0, sizeof shown);
    present(true);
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
                dressevent(videowindow(), events[i]);
                if (events[i].type == SDL_WINDOWEVENT)
                    present(true); // a resize or an expose
            }
        }
        dresstick(videowindow());
        // Frames on a fixed 16 ms schedule, so the rate does not drift
        // below 60 a second with the time each loop takes.
        auto now = std::chrono::steady_clock::now();
        if (now - lastrequest >= framegap) {
            lastrequest = now - lastrequest >= 2 * framegap ? now : lastrequest + framegap;
            framewanted.store(1);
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
    closevideo();
    presenterended.store(1);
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
    presenterended.store(0);
    framecount.store(0);
    framewanted.store(0);
    stepsuntilkey = keysanytime;
    presenter = std::thread(presenterloop);
    std::unique_lock<std::mutex> hold(lock);
    // In slices, since a signal handler cannot wake a condition variable: a
    // display server that accepts the connection and never answers holds
    // the presenter in Xlib for good, and a signal must still end the run.
    while (!changed.wait_for(hold, std::chrono::milliseconds(10), [] { return startstate != 0; })) {
        if (quitrequested.load() != 0) {
            hold.unlock();
            presenter.detach();
            warn("the display did not answer");
            return false;
        }
    }
    if (startstate < 0) {
        hold.unlock();
        presenter.join();
        warn("%s", failure);
        return false;
    }
    return true;
}

// A presenter that has lost its display, or is stuck on one that stopped
// answering, is left where it is: the program ends without it.
void windowstop()
{
    stopping.store(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (presenterended.load() == 0 && !videolost() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (presenterended.load() != 0) {
        presenter.join();
        return;
    }
    presenter.detach();
    if (videolost()) {
        // _Exit, not exit: the libraries' own handlers at exit would wait
        // for the display lock that the parked presenter holds.
        warn("the connection to the display was lost");
        std::fflush(nullptr);
        std::_Exit(displaylostexit);
    }
}

int windowkeywaiting()
{
    if (quitrequested.load() != 0)
        return 1;
    std::lock_guard<std::mutex> hold(lock);
    if (keys.count > 0)
        return 1;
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

long windowframes()
{
    return framecount.load();
}

} // namespace

const backend windowbackend = {
    "window", windowstart, windowstop, windowkeywaiting, windowreadkey, windowwaitkey, nullptr,
    nullptr,  nullptr,     handframe,  nextkey,          windowframes,  windowstatus,
};
