#include "keyboard.h"

#include "backend.h"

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
