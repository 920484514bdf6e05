// SIGINT, SIGTERM and SIGHUP (the terminal gone) end the program through
// its ordinary quit, so the screenshot is written and the display shut down
// as for any other key; one that is ignored when the program starts stays
// ignored, as nohup and a shell's background jobs expect.  A write to a
// closed pipe and a file past the size limit are failed writes, reported as
// such, not deaths: SIGPIPE and SIGXFSZ stay caught, and do nothing, for
// the rest of the run.

#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "../display/backend.h"

// How many quit signals have come, for a write that waits on a stream.
static std::atomic<int> quitsignalcount;

static void onquitsignal(int)
{
    quitrequested.store(1);
    quitsignalcount.fetch_add(1);
}

int quitsignals()
{
    return quitsignalcount.load();
}

static const int caught[] = {SIGINT, SIGTERM, SIGHUP};

// Those of caught that were ignored when the program started.
static bool inheritedignore[3];

static void sethandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of headless input must stop waiting.
    action.sa_flags = 0;
    for (int i = 0; i < 3; i++)
        if (!inheritedignore[i])
            sigaction(caught[i], &action, nullptr);
}

// Caught and let be rather than ignored: the write fails either way, and a
// handler also works under the thread sanitizer, which would kill the
// program on an ignored SIGXFSZ.
static void onfailedwrite(int) {}

void keepstandardstreams()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return; // the lowest free number, which is fd, or nothing to be done
}

void catchquitsignals()
{
    for (int i = 0; i < 3; i++) {
        struct sigaction old = {};
        inheritedignore[i] = sigaction(caught[i], nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
    }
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
