#include "keyboard.h"

#include "backend.h"
#include "console.h"

#include <cstdio>

std::atomic<int> keyattention;
std::atomic<int> quitrequested;
long quietpolls;
long nopolls;

int kbhit()
{
    // The run loop asks once per step, some tens of millions of times a
    // second, so the usual answer comes from a counter and one relaxed load.
    if (quietpolls > 0 && keyattention.load(std::memory_order_relaxed) == 0) {
        --quietpolls;
        ++nopolls;
        return 0;
    }
    if (active == nullptr)
        return 0;
    int waiting = active->keywaiting();
    if (!waiting)
        ++nopolls;
    return waiting;
}

int getch()
{
    if (active == nullptr)
        return 0;
    return active->readkey();
}

void waitkey(long microseconds)
{
    if (active != nullptr && microseconds > 0)
        active->waitkey(microseconds);
}

void conwrite(const char *text)
{
    if (active == nullptr) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    active->write(text);
}

int conreadline(char *buf, int size)
{
    if (active == nullptr)
        return lineended;
    return active->readline(buf, size);
}

void conerror(const char *text)
{
    if (active == nullptr) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    active->error(text);
}
