// What the program says at a terminal: its help and version, and the line
// for an argument that gives another count than it seems to ask for.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

// No display of any kind: an answer must not need one.
const std::vector<std::string> nodisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

std::string changelogversion()
{
    std::ifstream in(SWINGBY_SOURCE_DIR "/debian/changelog");
    std::string line;
    std::getline(in, line);
    // "swingby (0.1.0) unstable; ..." or "swingby (0.1.0-1) ...": the
    // program's version is the part before any Debian revision.
    size_t open = line.find('('), close = line.find(')');
    std::string version = line.substr(open + 1, close - open - 1);
    return version.substr(0, version.find('-'));
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    std::string version = "swingby " + changelogversion() + "\n";
    ASSERT_NE(version, "swingby \n");
    struct {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},          {{"-h"}, true},
        {{"--version"}, false},      {{"-V"}, false},
        {{"7", "--help"}, true},     {{"--version", "--help"}, false},
        {{"-h", "--version"}, true},
    };
    for (const auto &c : cases) {
        std::string dir = freshdir("answer");
        outcome r = runswingby(nodisplay, c.args, "", dir);
        std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, 0) << shown;
        EXPECT_EQ(r.err, "") << shown;
        EXPECT_EQ(listing(dir), "") << shown;
        if (!c.help) {
            EXPECT_EQ(r.out, version) << shown;
            continue;
        }
        EXPECT_EQ(r.out.rfind("Usage: swingby [PLANETS]\n", 0), 0u) << r.out;
        // What a user looks for first, each named.
        for (const char *word : {"PLANETS", "5 stops", "space relaunches", "orbsnapA", "L loads", "SWINGBY_SPEED",
                                 "SWINGBY_VIDEO=headless", "SWINGBY_EDIT=1", "man 6 swingby"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
        std::istringstream lines(r.out);
        int count = 0;
        for (std::string line; std::getline(lines, line); count++)
            EXPECT_LE(line.size(), 79u) << line;
        EXPECT_LE(count, 24) << "a terminal's screen";
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails)
{
    std::string out = shell(freshdir("full"), "\"$0\" --help >/dev/full; echo status=$?");
    EXPECT_EQ(out, "swingby: cannot write the answer: No space left on device\nstatus=1\n");
}

TEST(CommandLine, AnArgumentThatIsNoCountIsSaidAndTheRunGoesOn)
{
    // The line comes before the run, which goes on with the count it names.
    struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"abc"}, "swingby: the planet count 'abc' is not a number; using 5 planets\n"},
        {{"5 extra"},
         "swingby: the planet count '5 extra' is not a number: it reads as 5 up to ' extra'; using 5 "
         "planets\n"},
        {{"7"}, ""},
    };
    for (const auto &c : cases) {
        outcome r =
            runswingby({"SWINGBY_VIDEO=headless", "SWINGBY_STEPS_PER_KEY=0"}, c.args, "", freshdir("said"));
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.err, c.said) << c.args[0];
    }
    // A replay takes its count from the flight, so nothing is said of the
    // argument.
    std::string dir = freshdir("replayed");
    runswingby({"SWINGBY_VIDEO=headless", "SWINGBY_STEPS_PER_KEY=0", "SWINGBY_RECORD=a.flight"}, {"7"}, "", dir);
    outcome r = runswingby({"SWINGBY_VIDEO=headless", "SWINGBY_REPLAY=a.flight"}, {"abc"}, "", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}
