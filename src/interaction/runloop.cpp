#include "runloop.h"

#include <chrono>

#include "../display/keyboard.h"
#include "../sim/field.h"
#include "../sim/probe.h"
#include "../system/timelapse.h"
#include "commands.h"

namespace {

using clock = std::chrono::steady_clock;

// Keeps the steps since the last command or launch behind the clock.  The
// reference restarts there, so time spent at a prompt buys no burst later.
struct pacer {
    long long rate;
    clock::time_point since;
    long long steps;

    void restart()
    {
        since = clock::now();
        steps = 0;
    }

    // Waits while the next step would run ahead of the rate by more than a
    // millisecond's worth; a key that comes in ends the wait.
    void hold()
    {
        long long slack = rate / 1000;
        long long due = static_cast<long long>(std::chrono::duration<double>(clock::now() - since).count() *
                                               static_cast<double>(rate));
        if (steps > due + slack) {
            double ahead = static_cast<double>(steps - due) / static_cast<double>(rate);
            waitkey(static_cast<long>(ahead * 1e6) + 1);
        }
        steps++;
    }
};

} // namespace

void runloop(long long stepspersecond)
{
    pacer pace = {stepspersecond, clock::now(), 0};
    const long framegap = framesteps();
    long sinceframe = 0;
    for (;;) {
        drawfield();
        if (pace.rate > 0)
            pace.restart();
        bool escaped = false;
        while (!escaped) {
            if (pace.rate > 0)
                pace.hold();
            if (kbhit())
                break;
            escaped = advance();
            if (framegap > 0 && ++sinceframe == framegap) {
                sinceframe = 0;
                writeframe();
            }
        }
        if (escaped) {
            launch();
            continue;
        }
        command c = commandfor(getch());
        if (c == nullptr)
            return;
        c();
    }
}
