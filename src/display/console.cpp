#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "backend.h"
#include "flightlog.h"
#include "keyring.h"
#include "textscreen.h"

static void noshow() {}

// Every display draws its console on the screen, so a picture holds the
// prompt and the typed name wherever it was made; the headless one writes
// and reads the standard streams as well, for scripts.
static void (*shown())()
{
    return active->show != nullptr ? active->show : noshow;
}

void conwrite(const char *text)
{
    if (active == nullptr) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    textwrite(text);
    shown()();
    if (active->write != nullptr)
        active->write(text);
}

// A line read elsewhere (from a flight, or from standard input) typed again
// on the screen, so it shows as a typed one does.
static const unsigned char *retyped;
static int retypednext()
{
    if (*retyped == '\0')
        return 13;
    long code = utf8next(retyped);
    return code >= 0 && code <= 0xFF ? static_cast<int>(code) : '?';
}
static void retype(const char *line)
{
    char echo[flightlinemost];
    retyped = reinterpret_cast<const unsigned char *>(line);
    textreadline(echo, sizeof echo, retypednext, shown());
}

int conreadline(char *buf, int size)
{
    if (active == nullptr)
        return lineended;
    int n;
    if (flightline(buf, size, &n)) {
        retype(n > 0 ? buf : "");
        return n;
    }
    if (active->readline != nullptr) {
        n = active->readline(buf, size);
        retype(n > 0 ? buf : "");
    } else {
        n = textreadline(buf, size, active->linekey, active->show);
    }
    flightlineread(n, buf);
    return n;
}

// Not on the screen: what the program says of a command goes to the status
// (the window's title, the page's status line), so a picture holds only
// what a replay draws again.
void conerror(const char *text)
{
    if (active == nullptr)
        std::fprintf(stderr, "%s\n", text);
    else if (active->error != nullptr)
        active->error(text);
}

void printable(const char *text, char *out, int outsize)
{
    int n = 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0 && n < outsize - 1) {
        const unsigned char *start = s;
        long code = utf8next(s);
        // Control characters, C1 ones included, and bytes that are no UTF-8
        // could move a terminal's cursor or retitle it, the line and
        // paragraph separators break a line as a line end does, and the
        // bidirectional controls could show a name reversed: each is shown
        // as \xNN, byte by byte.
        bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0x061C ||
                       code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
                       (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (!control && n + (s - start) < outsize) {
            for (; start < s; start++)
                out[n++] = static_cast<char>(*start);
            continue;
        }
        if (!control)
            break;
        for (; start < s; start++) {
            if (n + 4 >= outsize)
                break;
            static const char hex[] = "0123456789abcdef";
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex[*start >> 4];
            out[n++] = hex[*start & 15];
        }
    }
    out[n] = '\0';
}

void warn(const char *format, ...)
{
    char text[4200];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char shown[sizeof text * 4];
    printable(text, shown, sizeof shown);
    std::fprintf(stderr, "swingby: %s\n", shown);
}
