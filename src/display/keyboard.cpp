#include "keyboard.h"

#include <atomic>
#include <chrono>

#include "backend.h"
#include "flightlog.h"

std::atomic<int> quitrequested;
long long stepsuntilkey;

namespace {

using clock = std::chrono::steady_clock;

// The longest a key, a frame or a signal waits for a batch to end: 0.16 to
// 0.3 ms of the packed step from 1 to 20 planets, and up to 0.8 ms of the
// plain one, on the machine of the README's figures.
constexpr long long batchmost = 8192;

long long taken; // steps since the display started

// The steps since the reference, kept behind the clock.  rate and paused
// are set by the page between two of its turns, which happen inside the
// backend's calls; atomic, so that no read of them is kept across one.
struct pacer {
    std::atomic<double> rate; // 0: not paced
    std::atomic<bool> paused;
    bool restart; // the reference restarts before the next step
    clock::time_point since;
    long long steps;
} pace;

// Paused, no step is taken and keys wait.  Only the page pauses, and its
// waitkey gives the browser a turn each time, in which the pause may end;
// the pace's change ends the wait.
void waitwhilepaused()
{
    if (!pace.paused)
        return;
    while (pace.paused && quitrequested.load() == 0)
        waitkey(100000);
    pace.restart = true;
}

// Up to most steps within the pace, or 0 after a wait, since a key may
// have come in meanwhile.  The clock is read once a batch.
long long pacedsteps(long long most)
{
    double rate = pace.rate;
    if (rate <= 0)
        return most;
    clock::time_point now = clock::now();
    if (pace.restart) {
        pace.restart = false;
        pace.since = now;
        pace.steps = 0;
    }
    // Whole steps due by now, and a millisecond's worth of slack.
    double due = static_cast<double>(
        static_cast<long long>(std::chrono::duration<double>(now - pace.since).count() * rate));
    double slack = static_cast<double>(static_cast<long long>(rate / 1000));
    double allowed = due + slack - static_cast<double>(pace.steps) + 1;
    if (allowed >= 1)
        return allowed < static_cast<double>(most) ? static_cast<long long>(allowed) : most;
    double ahead = (static_cast<double>(pace.steps) - due) / rate;
    waitkey(static_cast<long>(ahead * 1e6) + 1);
    return 0;
}

} // namespace

long long stepsallowed()
{
    if (active == nullptr)
        return batchmost; // the first pixel of a step ends the program
    for (;;) {
        waitwhilepaused();
        flightbatch();
        // A flight that plays holds the next key, and the last step may be
        // set: then the budget is theirs.
        long long due = flightsteps(taken);
        if (due == 0)
            return 0;
        // The page pauses at the end of a flight it shows, when told of
        // it within flightsteps: no step is taken past the flight's last.
        if (pace.paused)
            continue;
        if (due != keysanytime)
            stepsuntilkey = flightplaying() || due < stepsuntilkey ? due : stepsuntilkey;
        if (active->keywaiting()) {
            if (!flightplaying() || quitrequested.load() != 0)
                return 0;
            active->readkey(); // the user's, while the flight plays: dropped
            continue;
        }
        // keywaiting leaves at least one step when it answers no.
        long long most = stepsuntilkey < 1 ? 1 : stepsuntilkey < batchmost ? stepsuntilkey : batchmost;
        long long n = pacedsteps(most);
        if (n > 0)
            return n;
    }
}

void stepstaken(long long steps)
{
    stepsuntilkey -= steps;
    taken += steps;
    pace.steps += steps;
}

int kbhit()
{
    return stepsallowed() == 0;
}

int getch()
{
    pace.restart = true;
    if (active == nullptr)
        return 0;
    return flightkey(taken, active->readkey);
}

static int givenkey;
static int givenkeyread()
{
    return givenkey;
}

void keyfromprogram(int code)
{
    pace.restart = true;
    givenkey = code;
    flightkey(taken, givenkeyread);
}

void startkeyboard()
{
    resetflight();
    taken = 0;
    stepsuntilkey = 0;
    pace.restart = true;
}

long long stepcount()
{
    return taken;
}

keyboardplace keyboardnow()
{
    return {taken, stepsuntilkey};
}

void keyboardresume(const keyboardplace &place)
{
    taken = place.taken;
    stepsuntilkey = place.untilkey;
    pace.restart = true;
}

void setpace(double rate, bool paused)
{
    pace.rate = rate > 0 ? rate : 0;
    pace.paused = paused;
    pace.restart = true;
}

void setpacerate(double rate)
{
    setpace(rate, pace.paused);
}

void waitkey(long microseconds)
{
    if (active != nullptr && microseconds > 0)
        active->waitkey(microseconds);
}
