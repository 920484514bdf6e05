#include "runloop.h"

#include "../display/events.h"
#include "../display/flight.h"
#include "../display/graphics.h"
#include "../display/keyboard.h"
#include "../display/pointer.h"
#include "../sim/field.h"
#include "../sim/probe.h"
#include "../system/timelapse.h"
#include "checkpoint.h"
#include "commands.h"
#include "editrun.h"

void runloop()
{
    const long long framegap = framesteps();
    // A run that goes on from a checkpoint has its field drawn already.
    bool drawn = startcheckpoints();
    // The frames fall on the multiples of framegap, whether the run began
    // at its start or at a checkpoint.
    long long sinceframe = framegap > 0 ? stepcount() % framegap : 0;
    if (!drawn && editatstart() && editinrun() == editquit)
        return;
    for (;;) {
        if (!drawn)
            drawfield();
        drawn = false;
        bool escaped = false;
        while (!escaped) {
            checkpointhere();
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
        int code = getch();
        if (code == flykey) {
            flyreplayed();
            continue;
        }
        // A press on the picture opens the editor; after Escape the run
        // goes on from its screen as it was, with no field drawn over it.
        if (ispointer(code)) {
            drawn = true;
            int x = pointerx(code), y = pointery(code);
            bool onpicture = x >= 0 && x < screenwidth && y >= 0 && y < screenheight;
            if ((pointerkindof(code) == pointerpress && onpicture) || pointerkindof(code) == pointeropen) {
                editend end = editinrun();
                if (end == editquit)
                    return;
                drawn = end == editback;
            }
            continue;
        }
        command c = commandfor(code);
        if (c == nullptr)
            return;
        c();
    }
}
