#include "runloop.h"

#include "../display/events.h"
#include "../display/keyboard.h"
#include "../sim/field.h"
#include "../sim/probe.h"
#include "../system/timelapse.h"
#include "commands.h"

void runloop()
{
    const long long framegap = framesteps();
    long long sinceframe = 0;
    for (;;) {
        drawfield();
        bool escaped = false;
        while (!escaped) {
            // The steps the keyboard allows before it must be asked again,
            // each as if kbhit had said no before it.
            long long most = stepsallowed();
            if (most == 0)
                break;
            if (framegap > 0 && most > framegap - sinceframe)
                most = framegap - sinceframe;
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
