#include "../display/backend.h"
#include "../system/settings.h"

// A name that is none of the displays gets one line and the default, as
// any other setting does.
const backend *choosebackend()
{
    const char *names[8]; // more than any build has
    int count = backendcount < 8 ? backendcount : 8;
    for (int i = 0; i < count; i++)
        names[i] = backends[i]->name;
    return backends[settingchoice("SWINGBY_VIDEO", names, count, 0)];
}
