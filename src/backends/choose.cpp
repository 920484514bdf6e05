#include <cstdio>
#include <cstring>

#include "../display/backend.h"
#include "../display/console.h"
#include "../system/settings.h"

// Not settingchoice: a display that is not there is not replaced by the
// default; the program then ends with the display error instead.
const backend *choosebackend()
{
    const char *want = settingtext("SWINGBY_VIDEO");
    if (want == nullptr)
        return backends[0];
    for (int i = 0; i < backendcount; i++)
        if (std::strcmp(backends[i]->name, want) == 0)
            return backends[i];
    char shown[1000];
    printable(want, shown, sizeof shown);
    std::fprintf(stderr, "swingby: SWINGBY_VIDEO=%s is no display; use", shown);
    for (int i = 0; i < backendcount; i++)
        std::fprintf(stderr, "%s %s", i == 0 ? "" : i + 1 == backendcount ? " or" : ",", backends[i]->name);
    std::fprintf(stderr, "\n");
    return nullptr;
}
