// Names as the program shows them, for the page's lists: the console's own
// escapes (console.h), so a name shows the same in a list and in a message.

#include <emscripten.h>

#include "../display/console.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char *webprintable(const char *text)
{
    // Every byte may become \xNN: four times a long name, and its end.
    static char out[4 * 4096 + 1];
    printable(text, out, sizeof out);
    return out;
}
