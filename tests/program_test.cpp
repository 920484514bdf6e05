// The built program, run as a user runs it, on the headless display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::vector<std::string> headless = {"SWINGBY_VIDEO=headless", "SWINGBY_SEED=1234"};

int savedcount(const std::string &file)
{
    std::string bytes = readbytes(file);
    if (bytes.size() < 6)
        return -99999;
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8));
}

} // namespace

TEST(Program, ThePlanetCountComesFromTheOneArgument)
{
    // "S" saves the field at once; the file's count word is the count.
    struct {
        std::vector<std::string> args;
        int count;
    } cases[] = {
        {{}, 5},       {{"abc"}, 5}, {{"0x10"}, 5}, {{"12.9"}, 12},
        {{"1e1"}, 10}, {{"-4"}, -4}, {{"21"}, 20},  {{"3", "4"}, 5},
    };
    for (const auto &c : cases) {
        std::string dir = freshdir("count");
        outcome r = runswingby(with(headless, {"SWINGBY_STEPS_PER_KEY=0"}), c.args, "S", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(savedcount(dir + "/orbsnapA"), c.count) << (c.args.empty() ? "no argument" : c.args[0]);
    }
}

TEST(Program, TheSameSeedAndKeysGiveTheSameScreen)
{
    std::string dir = freshdir("same");
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=20000", "SWINGBY_SCREENSHOT=shot.png"});
    std::string keys = "66 9\r8";
    outcome a = runswingby(env, {"7"}, keys, dir);
    std::string first = readbytes(dir + "/shot.png");
    outcome b = runswingby(env, {"7"}, keys, dir);
    std::string second = readbytes(dir + "/shot.png");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    outcome c = runswingby(with(env, {"SWINGBY_SEED=1235"}), {"7"}, keys, dir);
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(readbytes(dir + "/shot.png"), first);

    // The seed is taken modulo 65536.
    outcome d = runswingby(with(env, {"SWINGBY_SEED=66770"}), {"7"}, keys, dir);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(readbytes(dir + "/shot.png"), first);
}

TEST(Program, AWholeRunIsPinnedToThePixel)
{
    // A fixed seed and key script: steering, a relaunch, a stop.  Any change
    // to the arithmetic, the generator, the draw order or the drawing shows
    // up here.
    std::string dir = freshdir("pinned");
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=50000", "SWINGBY_SCREENSHOT=shot.png"});
    outcome r = runswingby(env, {"6"}, "669 5\r3", dir);
    ASSERT_EQ(r.status, 0);
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    ASSERT_TRUE(readpicture(dir + "/shot.png", pixels, palette));
    EXPECT_EQ(picturehash(pixels), 0xed4971caccd03c51ull) << std::hex << picturehash(pixels);
}

TEST(Program, TheHeadlessScreenHoldsThePromptAndTheTypedNameButNoMessage)
{
    // A load of a file that is not there, in a field of no planets: the
    // first text line holds "Load what file?nosuch" in white, as the window
    // draws it, and standard output the prompt for scripts; why the load
    // failed goes to standard error only, not onto the picture.
    std::string dir = freshdir("console");
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=1000", "SWINGBY_SCREENSHOT=shot.png"});
    outcome r = runswingby(env, {"-1"}, "Lnosuch\n", dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Load what file?");
    EXPECT_NE(r.err.find("cannot open nosuch"), std::string::npos) << r.err;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    ASSERT_TRUE(readpicture(dir + "/shot.png", pixels, palette));
    int white = 0;
    int rest = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool lit = pixels[static_cast<size_t>(y) * 640 + x] != 0;
            if (y < 16 && x < 21 * 8 && pixels[static_cast<size_t>(y) * 640 + x] == 15)
                white++;
            else if (lit && (y >= 16 || x >= 21 * 8))
                rest++;
        }
    EXPECT_GT(white, 150) << "the prompt and the name, 21 characters";
    // The probe at rest leaves its one trail pixel; nothing else is lit.
    EXPECT_LE(rest, 1);
}

TEST(Program, TheScreenshotIsA16ColourPalettePicture)
{
    std::string dir = freshdir("shot");
    outcome r =
        runswingby(with(headless, {"SWINGBY_STEPS_PER_KEY=1000", "SWINGBY_SCREENSHOT=shot.png"}), {}, "", dir);
    ASSERT_EQ(r.status, 0);
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    ASSERT_TRUE(readpicture(dir + "/shot.png", pixels, palette));
    std::vector<uint32_t> ega = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    EXPECT_EQ(palette, ega);
    int lit = 0;
    for (uint8_t p : pixels) {
        ASSERT_LT(p, 16);
        lit += p != 0;
    }
    EXPECT_GT(lit, 100); // five planets and 1000 steps of trail
}

TEST(Program, ADisplayThatCannotStart)
{
    const std::string message = "\nBGI Error: Graphics not initialized (use 'initgraph')\n\n";
    // One line that names the display tried and what to do instead, and
    // nothing of what the libraries beneath say (the Wayland library's
    // "error: XDG_RUNTIME_DIR is invalid" where there is no Wayland).
    const std::string instead = "; to run without one, set SWINGBY_VIDEO=headless or use the page in a browser "
                                "(make web)\n";
    struct {
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {{"SDL_VIDEODRIVER=x11", "DISPLAY", "WAYLAND_DISPLAY", "SWINGBY_SCREENSHOT=shot.png"},
         "swingby: no window: SDL_VIDEODRIVER=x11 opens no display (x11 not available)" + instead},
        // SDL would fall back to a window nobody sees.
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "swingby: no window: neither DISPLAY nor WAYLAND_DISPLAY names a display" + instead},
        {{"DISPLAY=:4093", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "swingby: no window: the display DISPLAY=:4093 cannot be opened" + instead},
        {{"DISPLAY", "WAYLAND_DISPLAY=nowhere", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "swingby: no window: the display WAYLAND_DISPLAY=nowhere cannot be opened" + instead},
        {{"DISPLAY=:4093\x1b[2J", "WAYLAND_DISPLAY=nowhere", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR=/nonexistent"},
         "swingby: no window: neither WAYLAND_DISPLAY=nowhere nor DISPLAY=:4093\\x1b[2J can be opened" + instead},
        // A display that is none is named, escaped, and the default tried.
        {{"SWINGBY_VIDEO=\033[2Jheadless", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "swingby: SWINGBY_VIDEO=\\x1b[2Jheadless is none of window or headless; using window\n"
         "swingby: no window: neither DISPLAY nor WAYLAND_DISPLAY names a display" +
             instead},
    };
    for (const auto &c : cases) {
        std::string dir = freshdir("nodisplay");
        outcome r = runswingby(c.env, {}, "", dir);
        EXPECT_EQ(r.status, 255) << c.env[0];
        EXPECT_EQ(r.out, message) << c.env[0];
        EXPECT_EQ(r.err, c.err) << c.env[0];
        EXPECT_EQ(readbytes(dir + "/shot.png"), "") << "no picture of a screen that never was";
    }
}

TEST(Program, StatsLine)
{
    outcome r = runswingby(with(headless, {"SWINGBY_STEPS_PER_KEY=12345", "SWINGBY_STATS=1"}), {}, "66", ".");
    EXPECT_EQ(r.status, 0);
    // Three keys (two and the end of input), each after 12345 steps.
    long steps = -1, rate = -1, windowframes = -1, pictures = -1, seed = -1;
    double seconds = -1;
    char end = 0;
    int n = std::sscanf(r.err.c_str(),
                        "steps=%ld seconds=%lf steps_per_second=%ld windowframes=%ld pictures=%ld seed=%ld%c",
                        &steps, &seconds, &rate, &windowframes, &pictures, &seed, &end);
    EXPECT_EQ(n, 7) << r.err;
    EXPECT_EQ(steps, 37035);
    EXPECT_GE(seconds, 0);
    EXPECT_EQ(windowframes, 0) << "no window";
    EXPECT_EQ(pictures, 0) << "no time-lapse";
    EXPECT_EQ(seed, 1234) << "the seed in use, so the run can be repeated";
    EXPECT_EQ(end, '\n');
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    size_t dot = r.err.find('.', r.err.find(" seconds="));
    EXPECT_EQ(r.err.find(' ', dot), dot + 4) << "seconds to three decimals: " << r.err;
}

TEST(Program, BadSettingsAreNamedAndReplacedByTheirDefaults)
{
    // Each line shows the value with its control characters escaped, so a
    // setting cannot retitle the terminal or turn its text around.
    struct {
        std::string setting;
        std::string line;
    } cases[] = {
        {"SWINGBY_STEPS_PER_KEY=lots",
         "swingby: SWINGBY_STEPS_PER_KEY=lots is not a whole number from 0 to 1000000000000; using 100000\n"},
        {"SWINGBY_SEED=x\033]0;pwned\007",
         "swingby: SWINGBY_SEED=x\\x1b]0;pwned\\x07 is not a whole number from -9223372036854775808 to "
         "9223372036854775807; using "},
        {"SWINGBY_SPEED=-1\r", "swingby: SWINGBY_SPEED=-1\\x0d is not a whole number from 0 to 1000000000000; "
                               "using 0\n"},
        {"SWINGBY_STEP=\xe2\x80\xaeralacs",
         "swingby: SWINGBY_STEP=\\xe2\\x80\\xaeralacs is none of auto or scalar; using auto\n"},
        {"SWINGBY_STATS=yes", "swingby: SWINGBY_STATS=yes is none of 0 or 1; using 0\n"},
        {"SWINGBY_FRAME_STEPS=\xe2\x81\xa6\x9b", ""}, // only read with SWINGBY_FRAMES
    };
    for (const auto &c : cases) {
        outcome r = runswingby(with(headless, {c.setting}), {}, "", ".");
        EXPECT_EQ(r.err.substr(0, c.line.size()), c.line) << c.setting;
        if (c.setting.rfind("SWINGBY_SEED", 0) != 0) {
            EXPECT_EQ(r.err, c.line) << c.setting;
        }
    }
    // The seed a bad SWINGBY_SEED's line names is the one the run uses.
    {
        outcome r = runswingby({"SWINGBY_VIDEO=headless", "SWINGBY_SEED=abc", "SWINGBY_STATS=1"}, {}, "", ".");
        size_t usingat = r.err.find("; using ");
        size_t seedat = r.err.find(" seed=");
        ASSERT_NE(usingat, std::string::npos) << r.err;
        ASSERT_NE(seedat, std::string::npos) << r.err;
        std::string said = r.err.substr(usingat + 8, r.err.find('\n', usingat) - usingat - 8);
        std::string used = r.err.substr(seedat + 6, r.err.find('\n', seedat) - seedat - 6);
        EXPECT_EQ(said, used) << r.err;
    }
    std::string dir = freshdir("frames");
    mkdir((dir + "/frames").c_str(), 0755);
    outcome r =
        runswingby(with(headless, {"SWINGBY_FRAMES=frames", "SWINGBY_FRAME_STEPS=\xe2\x81\xa6\x9b"}), {}, "", dir);
    EXPECT_EQ(r.err, "swingby: SWINGBY_FRAME_STEPS=\\xe2\\x81\\xa6\\x9b is not a whole number from 1 to "
                     "1000000000000; using 20000\n");
}

TEST(Program, PathsThatCannotBeWrittenAreShownEscaped)
{
    std::string dir = freshdir("unwritable");
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=10", "SWINGBY_SCREENSHOT=no/\033]0;x\007\xe2\x80\x8f.png",
                               "SWINGBY_FRAMES=no\xc2\x9b", "SWINGBY_FRAME_STEPS=5"});
    outcome r = runswingby(env, {}, "", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "swingby: cannot write the frame no\\xc2\\x9b/frame000001.png: No such file or directory; no "
                     "more frames\n"
                     "swingby: cannot write the screenshot no/\\x1b]0;x\\x07\\xe2\\x80\\x8f.png: No such file "
                     "or directory\n");
}

TEST(Program, PacingChangesWhenStepsHappenNotWhatTheyCompute)
{
    std::string dir = freshdir("paced");
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=3000", "SWINGBY_SCREENSHOT=shot.png"});
    outcome fast = runswingby(env, {}, "66 9\r", dir);
    std::string unpaced = readbytes(dir + "/shot.png");
    // 18000 steps at 90000 a second: a fifth of a second.
    outcome slow = runswingby(with(env, {"SWINGBY_SPEED=90000", "SWINGBY_STATS=1"}), {}, "66 9\r", dir);
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(slow.status, 0);
    ASSERT_FALSE(unpaced.empty());
    EXPECT_EQ(readbytes(dir + "/shot.png"), unpaced);
    double seconds = 0;
    const char *at = std::strstr(slow.err.c_str(), "seconds=");
    ASSERT_NE(at, nullptr) << slow.err;
    std::sscanf(at, "seconds=%lf", &seconds);
    EXPECT_GE(seconds, 0.18) << "at most 90000 steps a second";
}

TEST(Program, SignalsToEndItEndThroughTheQuit)
{
    for (const char *signal : {"TERM", "HUP", "INT"}) {
        std::string dir = freshdir("signal");
        // Input that never ends: a FIFO the program itself holds open for
        // writing.  (SIGINT from the shell needs it in the foreground.)
        std::string script =
            std::string("set -m; mkfifo keys; SWINGBY_VIDEO=headless SWINGBY_SCREENSHOT=shot.png ") +
            "\"$0\" <>keys & pid=$!; sleep 0.3; kill -" + signal + " $pid; wait $pid; echo status=$?";
        std::string out = shell(dir, script + " >status");
        EXPECT_EQ(readbytes(dir + "/status"), "status=0\n") << signal << ": " << out;
        EXPECT_FALSE(readbytes(dir + "/shot.png").empty()) << signal << ": the screenshot is written at the quit";
    }
}

TEST(Program, AClosedPipeIsAFailedWriteNotADeath)
{
    // The prompt goes to a pipe whose reader is already gone.
    std::string dir = freshdir("pipe");
    writebytes(dir + "/keys", "sl/x\ns");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir + "/keys").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string shot = "SWINGBY_SCREENSHOT=" + dir + "/shot.png";
    char *argv[] = {const_cast<char *>(SWINGBY_BINARY), const_cast<char *>("5"), nullptr};
    char *envp[] = {const_cast<char *>("SWINGBY_VIDEO=headless"), const_cast<char *>("SWINGBY_STEPS_PER_KEY=1000"),
                    &shot[0], nullptr};
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    pid_t pid;
    int spawned = posix_spawn(&pid, SWINGBY_BINARY, &actions, nullptr, argv, envp);
    ASSERT_EQ(chdir(cwd), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(readbytes(dir + "/shot.png").empty());
    EXPECT_EQ(readbytes(dir + "/orbsnapA").size(), 36u) << "the save before the prompt";
    EXPECT_EQ(readbytes(dir + "/orbsnapB").size(), 36u) << "and the one after it";
}

// The thread sanitizer's runtime takes SIGXFSZ over and ends the program on
// it, whatever the program asks for; the plain and the address-sanitized
// builds run these.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "the thread sanitizer ends a program on SIGXFSZ"
#else
#define SKIP_UNDER_THREAD_SANITIZER() (void)0
#endif

TEST(Program, AFileSizeLimitIsAFailedSaveWithNothingLeftBehind)
{
    SKIP_UNDER_THREAD_SANITIZER();
    std::string dir = freshdir("ulimit");
    // Errors go to the pipe of popen, which the limit does not cover.
    std::string out = shell(dir, "ulimit -f 0; printf S | SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=0 "
                                 "\"$0\" 5; echo status=$?");
    EXPECT_EQ(out, "cannot save orbsnapA: File too large\nstatus=0\n");
    EXPECT_EQ(listing(dir), "");
}

TEST(Program, AScreenshotThatCannotBeWrittenKeepsTheOlderOne)
{
    SKIP_UNDER_THREAD_SANITIZER();
    std::string dir = freshdir("shotlimit");
    writebytes(dir + "/shot.png", "the older picture");
    // Not a byte more may be written, but errors go to popen's pipe.
    std::string out = shell(dir, "ulimit -f 0; SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=1000 "
                                 "SWINGBY_SCREENSHOT=shot.png \"$0\" 5 </dev/null; echo status=$?");
    EXPECT_EQ(out, "swingby: cannot write the screenshot shot.png: File too large\nstatus=1\n");
    EXPECT_EQ(readbytes(dir + "/shot.png"), "the older picture");
    EXPECT_EQ(listing(dir), "shot.png\n");

    // A link at the path is replaced by the picture; its target stays.
    writebytes(dir + "/target", "not a picture");
    out = shell(dir,
                "rm shot.png; ln -s target shot.png; SWINGBY_VIDEO=headless SWINGBY_STEPS_PER_KEY=1000 "
                "SWINGBY_SCREENSHOT=shot.png \"$0\" 5 </dev/null; echo status=$?; test -L shot.png || echo file");
    EXPECT_EQ(out, "status=0\nfile\n");
    EXPECT_EQ(readbytes(dir + "/target"), "not a picture");
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    EXPECT_TRUE(readpicture(dir + "/shot.png", pixels, palette));
}

TEST(Program, WhatARunWasAskedToWriteAndCouldNotEndsItWithStatus1)
{
    // Each output asked for, where it can and where it cannot be written;
    // the run goes on to its end either way, and the status tells.
    struct {
        std::vector<std::string> env;
        int status;
    } cases[] = {
        {{"SWINGBY_SCREENSHOT=shot.png"}, 0},
        {{"SWINGBY_SCREENSHOT=-"}, 0},
        {{"SWINGBY_SCREENSHOT=missing/shot.png"}, 1},
        {{"SWINGBY_RECORD=run.flight"}, 0},
        {{"SWINGBY_RECORD=missing/run.flight"}, 1},
        {{"SWINGBY_FRAMES=frames"}, 0},
        {{"SWINGBY_FRAMES=missing"}, 1},
        {{"SWINGBY_FRAMES=held"}, 1}, // another run's frames are there
        {{"SWINGBY_SCREENSHOT=shot.png", "SWINGBY_RECORD=run.flight", "SWINGBY_FRAMES=frames"}, 0},
        {{"SWINGBY_SCREENSHOT=shot.png", "SWINGBY_RECORD=missing/run.flight", "SWINGBY_FRAMES=frames"}, 1},
    };
    for (const auto &c : cases) {
        std::string dir = freshdir("outputs");
        mkdir((dir + "/frames").c_str(), 0755);
        mkdir((dir + "/held").c_str(), 0755);
        writebytes(dir + "/held/frame000001.png", "another run's");
        outcome r =
            runswingby(with(headless, with({"SWINGBY_STEPS_PER_KEY=30000", "SWINGBY_FRAME_STEPS=20000"}, c.env)),
                       {"7"}, "S6", dir);
        std::string shown;
        for (const std::string &e : c.env)
            shown += e + " ";
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        EXPECT_EQ(r.err.empty(), c.status == 0) << shown << "a line for each failure";
        EXPECT_EQ(readbytes(dir + "/orbsnapA").size(), 48u) << shown << "the run went on";
    }
}
