#include "runloop.h"

#include "../display/events.h"
#include "../display/keyboard.h"
#include "../sim/field.h"
#include "../sim/probe.h"
#include "../system/timelapse.h"
#include "checkpoint.h"
#include "commands.h"

void runloop()
{
    const long long framegap = framesteps();
    long long sinceframe = 0;
    // A run that goes on from a checkpoint has its field drawn already.
    bool drawn = startcheckpoints(sinceframe);
    for (;;) {
        if (!drawn)
            drawfield();
        drawn = false;
        bool escaped = false;
        while (!escaped) {
            checkpointhere(sinceframe);
            // The steps the keyboard allows before it must be asked again,
            // each as if kbhit had said no before it.
            long long most = stepsallowed();
            if (most == 0)
                break;
            if (framegap > 0 && most > framegap - sinceframe)
                most = framegap - sinceframe;
            most = checkpointbatch(most);
            long long taken = advancebatch(most, escaped);
            stepstaken(taken);
            if (framegap > 0 && (sinceframe += taken) == framegap) {
                sinceframe = 0;
                writeframe();
            }
        }
        if (escaped) {
            launch();
            eventrelaunched(true);
            continue;
        }
        command c = commandfor(getch());
        if (c == nullptr)
            return;
        c();
    }
}
