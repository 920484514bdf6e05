// Where the screenshot and the flight go when their target is no regular
// file: standard output as a socket or as a log opened with >>, a link to
// /dev/stdout, a socket by its name; and a write to a pipe nobody reads,
// ended by a signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

const std::vector<std::string> headless = {"SWINGBY_VIDEO=headless", "SWINGBY_STEPS_PER_KEY=2000",
                                           "SWINGBY_SEED=11"};

// Starts the program in dir with standard output on out and the given
// settings; standard input is the keys, standard error goes to err.
pid_t startwith(const std::string &dir, int out, const std::vector<std::string> &env, const std::string &keys,
                int *err)
{
    std::string input = dir + "/keys";
    writebytes(input, keys);
    int errpipe[2];
    if (pipe2(errpipe, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        if (chdir(dir.c_str()) != 0 || in < 0)
            _exit(127);
        dup2(in, 0);
        close(in);
        dup2(out, 1);
        dup2(errpipe[1], 2);
        for (const std::string &e : headless)
            putenv(strdup(e.c_str()));
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        execl(SWINGBY_BINARY, SWINGBY_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(errpipe[1]);
    *err = errpipe[0];
    return pid;
}

std::string drain(int fd)
{
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

// Runs the program to its end with standard output on out; its errors.
std::string runwith(const std::string &dir, int out, const std::vector<std::string> &env,
                    const std::string &keys = "")
{
    int err;
    pid_t pid = startwith(dir, out, env, keys, &err);
    std::string text = drain(err);
    waitpid(pid, nullptr, 0);
    return text;
}

// The screenshot of the run, as a file of its own.
std::string picture(const std::string &dir, const std::string &keys = "")
{
    int null = open("/dev/null", O_WRONLY);
    runwith(dir, null, {"SWINGBY_SCREENSHOT=reference.png"}, keys);
    close(null);
    return readbytes(dir + "/reference.png");
}

bool islink(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(Outputs, AStreamBehindStandardOutputIsWrittenWhereItStands)
{
    std::string dir = freshdir("outputs");
    std::string png = picture(dir);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    ASSERT_EQ(symlink("/dev/stdout", (dir + "/out").c_str()), 0);
    const struct {
        const char *what;
        const char *setting;
        bool socket; // else a log opened with >>
    } cases[] = {
        {"/dev/fd/1, a socket", "SWINGBY_SCREENSHOT=/dev/fd/1", true},
        {"a link to /dev/stdout, a socket", "SWINGBY_SCREENSHOT=out", true},
        {"/dev/stdout, a log", "SWINGBY_SCREENSHOT=/dev/stdout", false},
        {"a link to /dev/stdout, a log", "SWINGBY_SCREENSHOT=out", false},
        {"-, a log", "SWINGBY_SCREENSHOT=-", false},
    };
    for (const auto &c : cases) {
        std::string got, err, due = png;
        if (c.socket) {
            int pair[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            int errfd;
            pid_t pid = startwith(dir, pair[1], {c.setting}, "", &errfd);
            close(pair[1]);
            got = drain(pair[0]);
            err = drain(errfd);
            waitpid(pid, nullptr, 0);
        } else {
            std::string log = dir + "/app.log";
            writebytes(log, "earlier lines\n");
            int fd = open(log.c_str(), O_WRONLY | O_APPEND);
            err = runwith(dir, fd, {c.setting});
            close(fd);
            got = readbytes(log);
            due = "earlier lines\n" + png;
        }
        EXPECT_EQ(err, "") << c.what;
        EXPECT_TRUE(got == due) << c.what << ": " << got.size() << " bytes where " << due.size() << " were due";
        EXPECT_TRUE(islink(dir + "/out")) << c.what;
    }
    EXPECT_TRUE(islink("/dev/stdout"));
    EXPECT_EQ(listing(dir), "app.log\nkeys\nout\nreference.png\n");
}

TEST(Outputs, TheConsoleKeepsOffStandardOutputWhileAPictureOrAFlightIsWrittenThere)
{
    std::string dir = freshdir("console");
    std::string png = picture(dir, "L\n");
    std::string out = dir + "/out";
    // L asks for a name: the prompt goes to standard error.
    for (const char *setting : {"SWINGBY_SCREENSHOT=-", "SWINGBY_SCREENSHOT=/dev/stdout"}) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string err = runwith(dir, fd, {setting}, "L\n");
        close(fd);
        EXPECT_TRUE(readbytes(out) == png) << setting;
        EXPECT_NE(err.find("Load what file?"), std::string::npos) << setting << ": " << err;
    }
    // A flight on standard output is the one a file would get, whole and once.
    int null = open("/dev/null", O_WRONLY);
    runwith(dir, null, {"SWINGBY_RECORD=run.flight"}, "L\norbit\n6");
    close(null);
    int fd = open(out.c_str(), O_WRONLY | O_TRUNC);
    std::string err = runwith(dir, fd, {"SWINGBY_RECORD=-"}, "L\norbit\n6");
    close(fd);
    EXPECT_EQ(readbytes(out), readbytes(dir + "/run.flight"));
    EXPECT_NE(err.find("Load what file?"), std::string::npos);
}

TEST(Outputs, ASocketByItsNameIsRefusedWithALine)
{
    std::string dir = freshdir("socket");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = dir + "/sock";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    int null = open("/dev/null", O_WRONLY);
    std::string err = runwith(dir, null, {"SWINGBY_SCREENSHOT=sock"});
    close(null);
    close(listener);
    EXPECT_EQ(err, "swingby: cannot write the screenshot sock: it is a socket, not a regular file\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// A screenshot into a pipe that nobody reads waits, and each quit signal
// ends the wait within a second, with one line.
TEST(Outputs, AQuitSignalEndsAWriteToAPipeNobodyReads)
{
    std::string dir = freshdir("stalled");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        int stalled[2];
        ASSERT_EQ(pipe2(stalled, O_CLOEXEC), 0);
        // Full before the program writes a byte.
        fcntl(stalled[1], F_SETPIPE_SZ, 4096);
        fcntl(stalled[1], F_SETFL, O_NONBLOCK);
        std::string fill(65536, 'x');
        while (write(stalled[1], fill.data(), fill.size()) > 0) {
        }
        fcntl(stalled[1], F_SETFL, 0); // the program's own write blocks
        int err;
        pid_t pid = startwith(dir, stalled[1], {"SWINGBY_SCREENSHOT=-"}, "", &err);
        close(stalled[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << sig << ": the write waits";
        kill(pid, sig);
        auto sent = std::chrono::steady_clock::now();
        bool ended = false;
        while (!(ended = waitpid(pid, &status, WNOHANG) == pid) &&
               std::chrono::steady_clock::now() - sent < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_LT(waited, 1.0) << sig;
        EXPECT_TRUE(WIFEXITED(status)) << sig << ": ended through the program's own quit";
        EXPECT_EQ(drain(err),
                  "swingby: cannot write the screenshot -: a signal ended the program before the output was "
                  "finished\n")
            << sig;
        close(stalled[0]);
    }
}
