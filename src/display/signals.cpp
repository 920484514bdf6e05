// SIGINT, SIGTERM and SIGHUP (the terminal gone) end the program through
// its ordinary quit, so the screenshot is written and the display shut down
// as for any other key.  A write to a closed pipe and a file past the size
// limit are failed writes, reported as such, not deaths: SIGPIPE and SIGXFSZ
// stay ignored for the rest of the run.

#include <signal.h>

#include "backend.h"

static void onquitsignal(int)
{
    quitrequested.store(1);
    keyattention.store(1);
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

void catchquitsignals()
{
    sethandler(onquitsignal);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void releasequitsignals()
{
    sethandler(SIG_DFL);
}
