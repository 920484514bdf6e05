// The built program ends as it should whatever it was started with: a
// display that never answers, closed standard streams, signals that whoever
// started it had ignored.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support.h"

namespace {

// A display server that takes connections and never says a word: a socket
// listening on the TCP port of display number *display.
int silentdisplay(int *display)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    for (int n = 40; n < 900 && s >= 0; n++) {
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(6000 + n));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 && listen(s, 8) == 0) {
            *display = n;
            return s;
        }
    }
    if (s >= 0)
        close(s);
    return -1;
}

} // namespace

TEST(Ending, ASignalEndsARunWhoseDisplayNeverAnswers)
{
    int display = 0;
    int server = silentdisplay(&display);
    ASSERT_GE(server, 0);
    std::string dir = freshdir("silent");
    for (const char *signal : {"INT", "TERM", "HUP"}) {
        // It ends within a second here; five are allowed for a loaded
        // machine, and the program never ended before.  (A background job
        // gets SIGINT only under job control, set -m.)
        std::string script = "set -m; exec 2>/dev/null; DISPLAY=127.0.0.1:";
        script += std::to_string(display);
        script += " SWINGBY_VIDEO=window \"$0\" >out 2>err & pid=$!; sleep 0.5; kill -";
        script += signal;
        script += " $pid; for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; "
                  "kill -KILL $pid 2>/dev/null && echo stuck; wait $pid; echo status=$?";
        std::string out = shell(dir, script);
        EXPECT_EQ(out, "status=255\n") << signal;
        EXPECT_EQ(readbytes(dir + "/err"), "swingby: the display did not answer\n") << signal;
    }
    close(server);
}

TEST(Ending, ClosedStandardStreamsAreNotReusedForFiles)
{
    std::string dir = freshdir("closed");
    // Standard output and error closed: both are /dev/null to the program,
    // so no file or display connection it opens takes their numbers.
    std::string out =
        shell(dir, "mkfifo keys; SWINGBY_VIDEO=headless \"$0\" <>keys >&- 2>&- & pid=$!; sleep 0.3; "
                   "readlink /proc/$pid/fd/1 /proc/$pid/fd/2; kill -TERM $pid; wait $pid; "
                   "echo status=$?; "
                   "SWINGBY_VIDEO=headless SWINGBY_SCREENSHOT=- \"$0\" <&- >&- 2>err; echo status=$?");
    EXPECT_EQ(out, "/dev/null\n/dev/null\nstatus=0\nstatus=0\n");
    EXPECT_EQ(readbytes(dir + "/err"), "") << "the picture went to /dev/null without an error";
}

TEST(Ending, AnIgnoredSignalStaysIgnored)
{
    std::string dir = freshdir("ignored");
    // nohup's SIGHUP, and the SIGINT of a background job in a shell
    // without job control; SIGTERM still ends the run as ever.
    for (std::string signal : {"HUP", "INT"}) {
        // The FIFO holds the input open, so only a signal ends the run.
        std::string script = "mkfifo keys; trap \"\" ";
        script += signal;
        script += "; SWINGBY_VIDEO=headless SWINGBY_SCREENSHOT=shot.png \"$0\" <>keys & pid=$!; sleep 0.3; "
                  "grep SigIgn /proc/$pid/status >ignored; kill -";
        script += signal;
        script +=
            " $pid; sleep 0.3; kill -0 $pid && echo running; kill -TERM $pid; wait $pid; echo status=$?; rm keys";
        std::string out = shell(dir, script);
        EXPECT_EQ(out, "running\nstatus=0\n") << signal;
        // SIGHUP is signal 1, SIGINT 2: the lowest bits of the mask.
        std::string mask = readbytes(dir + "/ignored");
        ASSERT_GT(mask.size(), 2u);
        int low = std::stoi(mask.substr(mask.size() - 2, 1), nullptr, 16);
        EXPECT_NE(low & (signal == "HUP" ? 1 : 2), 0) << mask;
        EXPECT_FALSE(readbytes(dir + "/shot.png").empty());
    }
}
