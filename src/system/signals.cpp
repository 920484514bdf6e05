// SIGINT, SIGTERM and SIGHUP (the terminal gone) end the program through
// its ordinary quit, so the screenshot is written and the display shut down
// as for any other key.  A write to a closed pipe and a file past the size
// limit are failed writes, reported as such, not deaths: SIGPIPE and SIGXFSZ
// stay caught, and do nothing, for the rest of the run.

#include "signals.h"

#include <signal.h>

#include "../display/backend.h"

static void onquitsignal(int)
{
    quitrequested.store(1);
}

static void sethandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of headless input must stop waiting.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Caught and let be rather than ignored: the write fails either way, and a
// handler also works under the thread sanitizer, which would kill the
// program on an ignored SIGXFSZ.
static void onfailedwrite(int) {}

void catchquitsignals()
{
    sethandler(onquitsignal);
    struct sigaction failedwrite = {};
    failedwrite.sa_handler = onfailedwrite;
    sigemptyset(&failedwrite.sa_mask);
    failedwrite.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &failedwrite, nullptr);
    sigaction(SIGXFSZ, &failedwrite, nullptr);
}

void releasequitsignals()
{
    sethandler(SIG_DFL);
}
