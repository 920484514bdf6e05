// SIGINT and SIGTERM end the program through its ordinary quit, so the
// screenshot is written and the display shut down as for any other key.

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
}

void catchquitsignals()
{
    sethandler(onquitsignal);
}

void releasequitsignals()
{
    sethandler(SIG_DFL);
}
