/*
 * Looks through the command line for a request for help or the version, and turns the outcome into
 * an exit status. main calls it before the display is opened and returns its result at once unless
 * that is negative.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../display/console.h"
#include "version.h"

// Nothing here is derived from the code: a change to the claimed keys, the settings or the planet
// limits has to be made in this text too.
static const char helptext[] = "Usage: swingby [PLANETS]\n"
                               "       swingby --help | --version\n"
                               "A gravity toy: a probe traced through a field of planets, one pixel of trail\n"
                               "a step, steered from the keyboard.\n"
                               "\n"
                               "PLANETS, the one argument, is the number of planets, read as a decimal number\n"
                               "and truncated: 5 when it is missing or reads as 0, 20 at most; a negative\n"
                               "count gives an empty field.\n"
                               "\n"
                               "Keys: 4 6 8 2 and 7 9 1 3 steer, 5 stops, space relaunches, Enter draws the\n"
                               "planets again, S saves the field (orbsnapA, orbsnapB, ...), L loads a field\n"
                               "by name (the gallery's too, such as orbit), Alt+Enter is full screen, and\n"
                               "any other key ends the program.  The mouse pointer hides after two seconds.\n"
                               "\n"
                               "SWINGBY_EDIT=1 starts in the field editor: Tab selects a planet or the start,\n"
                               "the arrows move it, A adds a planet, F flips it, Enter flies.\n"
                               "\n"
                               "Settings, in the environment: SWINGBY_SPEED=2000 steps a second,\n"
                               "SWINGBY_SEED=n, SWINGBY_FIELD=file, SWINGBY_RECORD=file and\n"
                               "SWINGBY_REPLAY=file (flights), SWINGBY_VIDEO=headless (no window; the keys\n"
                               "are the bytes of standard input) with SWINGBY_SCREENSHOT=file.png.\n"
                               "\n"
                               "The manual: man 6 swingby\n";

// Other arguments are passed over without complaint, so "swingby 7 -h" prints the help and
// "swingby 7" gives -1.
int answeroption(int argc, char **argv)
{
    const char *answer = nullptr;
    // The first option given wins, as anywhere among the arguments.
    for (int i = 1; i < argc && answer == nullptr; i++) {
        // Whole arguments are compared, so "-hV" matches neither option.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            answer = helptext;
        else if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0)
            answer = "swingby " SWINGBY_VERSION "\n";
    }
    // 0 and 1 are both exit statuses here, so "not asked" needs a negative value.
    if (answer == nullptr)
        return -1;
    // A help that could not be written (a full disk, a closed pipe) is a
    // failure, as it is for any program.
    errno = 0;
    bool written = std::fputs(answer, stdout) >= 0;
    // fputs may only fill the buffer, so a full disk can first show at the flush. The flush stands
    // left of && so that it runs even after fputs has failed.
    written = std::fflush(stdout) == 0 && written;
    if (!written) {
        // errno still at 0 means that the library gave no reason, hence the general words.
        warn("cannot write the answer: %s", errno != 0 ? std::strerror(errno) : "write error");
        return 1;
    }
    return 0;
}
