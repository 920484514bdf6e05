// The headless display: the screen lives only in memory, keys are the bytes
// of standard input, and console text goes to the standard streams as well
// as onto the screen (console.h).  Keys
// arrive after a fixed number of steps, so a run with a fixed seed and key
// script is the same to the pixel every time, on any machine.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "../display/backend.h"
#include "../display/console.h"
#include "../system/files.h"
#include "../system/settings.h"

static long long stepsperkey;

// Where the console's text goes: standard output, unless the screenshot or
// the flight is written there, which the text would spoil.
static std::FILE *textout;

static bool outputon(const char *setting, int fd)
{
    const char *path = settingtext(setting);
    return path != nullptr && descriptorname(path) == fd;
}

static bool headlessstart()
{
    textout = outputon("SWINGBY_SCREENSHOT", 1) || outputon("SWINGBY_RECORD", 1) ? stderr : stdout;
    stepsperkey = settingnumber("SWINGBY_STEPS_PER_KEY", 100000, 0, 1000000000000LL);
    stepsuntilkey = stepsperkey;
    return true;
}

static void headlessstop() {}

// The next key is waiting once the steps before it are taken.
static int headlesskeywaiting()
{
    return quitrequested.load() != 0 || stepsuntilkey <= 0;
}

// Reads one byte of input; -1 at its end, or when a signal asks to quit
// (the handlers do not restart the read).
static int inputbyte()
{
    for (;;) {
        if (quitrequested.load() != 0)
            return -1;
        int c = std::getchar();
        if (c != EOF)
            return c;
        if (std::ferror(stdin) && errno == EINTR) {
            std::clearerr(stdin);
            continue;
        }
        return -1;
    }
}

static int headlessreadkey()
{
    stepsuntilkey = stepsperkey;
    int c = inputbyte();
    return c < 0 ? 0 : c;
}

static void headlesswaitkey(long microseconds)
{
    timespec t;
    t.tv_sec = microseconds / 1000000;
    t.tv_nsec = (microseconds % 1000000) * 1000;
    nanosleep(&t, nullptr);
}

static void headlesswrite(const char *text)
{
    std::fputs(text, textout);
    std::fflush(textout);
}

static int headlessreadline(char *buf, int size)
{
    int length = 0;
    bool toolong = false;
    int c;
    while ((c = inputbyte()) >= 0 && c != '\n') {
        if (length < size - 1)
            buf[length++] = static_cast<char>(c);
        else
            toolong = true;
    }
    if (c < 0 && length == 0 && !toolong)
        return lineended;
    if (toolong)
        return linetoolong;
    buf[length] = '\0';
    return length;
}

static void headlesserror(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}

static long headlessframes()
{
    return 0;
}

// Headless, the outcome of a command shows only where it failed, on
// standard error.
static void headlessstatus(const char *, const char *) {}

const backend headlessbackend = {
    "headless",      headlessstart,  headlessstop,     headlesskeywaiting, headlessreadkey,
    headlesswaitkey, headlesswrite,  headlessreadline, headlesserror,      nullptr,
    nullptr,         headlessframes, headlessstatus,
};
