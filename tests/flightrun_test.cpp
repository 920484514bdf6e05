// Flights of the built program: a run recorded, then replayed, gives the
// same picture to the byte, in a directory where none of its files are.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

std::vector<std::string> headless(const std::vector<std::string> &more)
{
    std::vector<std::string> env = {"SWINGBY_VIDEO=headless", "SWINGBY_STATS=1"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// The stats line's step count.
long long stepsof(const outcome &r)
{
    size_t at = r.err.rfind("steps=");
    return at == std::string::npos ? -1 : std::stoll(r.err.substr(at + 6));
}

// What a run said on standard error but the stats line.
std::string said(const outcome &r)
{
    return r.err.substr(0, r.err.rfind("steps="));
}

std::vector<std::string> filesin(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct run {
    const char *what;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string keys;
};

// Each run is recorded, then replayed in an empty directory with no
// gallery and no input: the pictures are the same bytes, and the replay
// takes the same steps and writes nothing but its picture.
TEST(FlightRuns, AReplayGivesTheRecordedPictureWithoutTheFilesItRead)
{
    std::string gallery = std::string(SWINGBY_SOURCE_DIR) + "/data/fields";
    const run runs[] = {
        {"steering, a relaunch, a save and a load of it",
         {"SWINGBY_SEED=2026", "SWINGBY_STEPS_PER_KEY=40000"},
         {"7"},
         "66 9S3Lorbsnapa\nLorbsnapA\n4 8"},
        {"a gallery field at the start and one at the prompt",
         {"SWINGBY_SEED=7", "SWINGBY_STEPS_PER_KEY=60000", "SWINGBY_FIELD=orbit.field",
          "SWINGBY_GALLERY=" + gallery},
         {},
         "6Lfigure8.field\n2L\n"},
        {"no keys, a field that is missing, then the end",
         {"SWINGBY_SEED=9", "SWINGBY_FIELD=nothere"},
         {"20"},
         ""},
        {"a prompt that input ends", {"SWINGBY_SEED=11", "SWINGBY_STEPS_PER_KEY=1000"}, {"-3"}, "99Lorb"},
        {"no steps between keys", {"SWINGBY_SEED=12", "SWINGBY_STEPS_PER_KEY=0"}, {}, "6666L\n"},
    };
    for (const run &r : runs) {
        std::string live = freshdir("live"), again = freshdir("again");
        std::vector<std::string> env = headless(r.env);
        env.push_back("SWINGBY_RECORD=" + live + "/it.flight");
        env.push_back("SWINGBY_SCREENSHOT=" + live + "/live.png");
        outcome recorded = runswingby(env, r.args, r.keys, live);
        ASSERT_EQ(recorded.status, 0) << r.what << recorded.err;

        // Another count of steps per key, another argument: the flight's own hold.
        outcome replayed =
            runswingby(headless({"SWINGBY_REPLAY=" + live + "/it.flight", "SWINGBY_STEPS_PER_KEY=3",
                                 "SWINGBY_SCREENSHOT=" + again + "/again.png", "SWINGBY_GALLERY=" + again}),
                       {"2"}, "", again);
        ASSERT_EQ(replayed.status, 0) << r.what << replayed.err;
        // It says what the run said (a load's failure), and nothing more.
        EXPECT_EQ(said(replayed), said(recorded)) << r.what;
        EXPECT_EQ(readbytes(again + "/again.png"), readbytes(live + "/live.png")) << r.what;
        EXPECT_EQ(stepsof(replayed), stepsof(recorded)) << r.what;
        EXPECT_EQ(filesin(again), std::vector<std::string>{"again.png"}) << r.what;
    }
}

TEST(FlightRuns, ARecordedReplayIsTheSameFlight)
{
    std::string dir = freshdir("twice");
    outcome first = runswingby(headless({"SWINGBY_SEED=5", "SWINGBY_STEPS_PER_KEY=30000", "SWINGBY_RECORD=one"}),
                               {}, "6 Lx\nS8", dir);
    ASSERT_EQ(first.status, 0) << first.err;
    outcome second = runswingby(headless({"SWINGBY_REPLAY=one", "SWINGBY_RECORD=two"}), {}, "", dir);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readbytes(dir + "/two"), readbytes(dir + "/one"));
    EXPECT_EQ(filesin(dir), (std::vector<std::string>{"one", "orbsnapA", "two"}));

    // A copy with CRLF line ends, as some editors and mailers leave it.
    std::string crlf;
    for (char c : readbytes(dir + "/one"))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writebytes(dir + "/crlf", crlf);
    outcome third = runswingby(headless({"SWINGBY_REPLAY=crlf", "SWINGBY_RECORD=three"}), {}, "", dir);
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(said(third), said(second));
    EXPECT_EQ(readbytes(dir + "/three"), readbytes(dir + "/one"));
}

// SWINGBY_UNTIL ends a replay at a step: the picture there is the one of a
// run whose input ended at that step.
TEST(FlightRuns, AReplayShowsAnyStepOfItsFlight)
{
    std::string dir = freshdir("until");
    std::vector<std::string> env = headless({"SWINGBY_SEED=33", "SWINGBY_STEPS_PER_KEY=25000"});
    std::vector<std::string> record = env;
    record.push_back("SWINGBY_RECORD=all");
    ASSERT_EQ(runswingby(record, {"9"}, "66 9", dir).status, 0);
    for (int keys = 0; keys <= 4; keys++) {
        std::vector<std::string> part = env;
        part.push_back("SWINGBY_SCREENSHOT=part.png");
        outcome live = runswingby(part, {"9"}, std::string("66 9").substr(0, keys), dir);
        outcome replay =
            runswingby(headless({"SWINGBY_REPLAY=all", "SWINGBY_UNTIL=" + std::to_string(stepsof(live)),
                                 "SWINGBY_SCREENSHOT=until.png"}),
                       {}, "", dir);
        EXPECT_EQ(stepsof(replay), stepsof(live)) << keys;
        EXPECT_EQ(readbytes(dir + "/until.png"), readbytes(dir + "/part.png")) << keys;
    }
}

// A flight that cannot be played gets one line, and the run is the one it
// would have been without it, writing nothing it would not have written.
TEST(FlightRuns, ABadFlightIsOneLineAndARunAsIfNoneWereGiven)
{
    std::string dir = freshdir("bad");
    writebytes(dir + "/garbage", std::string("\x89PNG\r\n\x1a\n", 8));
    writebytes(dir + "/future", "swingby-flight 9\nplanets 5\n");
    writebytes(dir + "/cut", "swingby-flight 1\nplanets 5\nseed 1\nspeed 0\n64 6\n");
    // Its size is said as it is, not as far as the program read it.
    writebytes(dir + "/big", "");
    writebytes(dir + "/huge", "");
    std::filesystem::resize_file(dir + "/big", 8000000);
    std::filesystem::resize_file(dir + "/huge", 100000000);
    std::vector<std::string> env = headless({"SWINGBY_SEED=1", "SWINGBY_STEPS_PER_KEY=20000"});
    std::vector<std::string> plain = env;
    plain.push_back("SWINGBY_SCREENSHOT=plain.png");
    ASSERT_EQ(runswingby(plain, {}, "6", dir).status, 0);
    const struct {
        const char *file, *says;
    } cases[] = {
        {"missing", "swingby: cannot replay missing: No such file or directory\n"},
        {"garbage",
         "swingby: cannot replay garbage: it is no flight: it does not begin with \"swingby-flight\"\n"},
        {"future",
         "swingby: cannot replay future: it is a flight of version 9; this program plays versions 1 to 2\n"},
        {"cut", "swingby: cannot replay cut: it is cut short: no end line after line 5\n"},
        {"big", "swingby: cannot replay big: it is 8000000 bytes long, more than any flight (3916064 at most)\n"},
        {"huge",
         "swingby: cannot replay huge: it is 100000000 bytes long, more than any flight (3916064 at most)\n"},
        {".", "swingby: cannot replay .: Is a directory\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> before = filesin(dir);
        std::vector<std::string> bad = env;
        bad.push_back(std::string("SWINGBY_REPLAY=") + c.file);
        bad.push_back("SWINGBY_SCREENSHOT=bad.png");
        outcome r = runswingby(bad, {}, "6", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.substr(0, r.err.find("steps=")), c.says);
        EXPECT_EQ(readbytes(dir + "/bad.png"), readbytes(dir + "/plain.png")) << c.file;
        std::filesystem::remove(dir + "/bad.png");
        EXPECT_EQ(filesin(dir), before) << c.file;
    }
}

} // namespace

namespace {

// A flight's reasons are its file's text: replayed, they reach a terminal
// escaped as every message is.
TEST(FlightRuns, AReplayedReasonIsShownEscaped)
{
    std::string dir = freshdir("reason");
    writebytes(dir + "/it.flight", "swingby-flight 1\nplanets 5\nseed 1\nspeed 0\n64 L\ntyped x\n"
                                   "unread \\x1b]0;pwned\\x07\\xe2\\x80\\xaetxt\nend 10\n");
    outcome r = runswingby(headless({"SWINGBY_REPLAY=it.flight"}), {}, "", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(said(r), "cannot open x: \\x1b]0;pwned\\x07\\xe2\\x80\\xaetxt\n");
}

// A run killed outright keeps its flight as it was a few seconds before:
// the file is written while the run goes on, and is always whole.
TEST(FlightRuns, AKilledRunKeepsItsFlightButTheLastSeconds)
{
    std::string dir = freshdir("killed");
    // A key every half second, killed after six seconds (on a busy machine
    // the start may take one or two).
    std::string command =
        "cd '" + dir + "' && printf " + std::string(40, '6') +
        " | SWINGBY_VIDEO=headless SWINGBY_SEED=3 SWINGBY_SPEED=2000 SWINGBY_STEPS_PER_KEY=1000 " +
        "SWINGBY_RECORD=it.flight timeout -s KILL 6 '" + SWINGBY_BINARY + "' >/dev/null 2>&1";
    ASSERT_NE(std::system(command.c_str()), -1);
    std::string flight = readbytes(dir + "/it.flight");
    ASSERT_EQ(flight.rfind("swingby-flight 1\nplanets 5\nseed 3\nspeed 2000\n3e8 6\n", 0), 0u) << flight;
    ASSERT_EQ(flight.find("end "), flight.rfind('\n', flight.size() - 2) + 1) << flight;

    outcome replayed = runswingby(headless({"SWINGBY_REPLAY=it.flight"}), {}, "", dir);
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.err.find("cannot"), std::string::npos) << replayed.err;
    long long keys = 0;
    for (size_t at = flight.find("3e8 6\n"); at != std::string::npos; at = flight.find("3e8 6\n", at + 1))
        keys++;
    EXPECT_GE(stepsof(replayed), 1000 * keys);
}

} // namespace

namespace {

// A flight that reads well but not as its run reads it (edited by hand):
// the replay says where it leaves the flight and, headless, ends there.
TEST(FlightRuns, AFlightThatDoesNotFitItsRunEndsWhereItStopsFitting)
{
    std::string dir = freshdir("unfit");
    const std::string head = "swingby-flight 1\nplanets 5\nseed 8\nspeed 0\n";
    const std::string unfit = "swingby: the flight ends early: it does not fit its run\n";
    const struct {
        const char *what, *flight;
        std::string says;
        long long steps;
    } cases[] = {
        {"a load with no typed line", "3e8 L\n3e8 6\nend 0\n", unfit, 1000},
        {"a typed line with no field read", "3e8 L\ntyped x\n3e8 6\nend 0\n",
         unfit + "cannot open x: the flight is over\n", 1000},
        {"a key where a field is read", "3e8 6\n3e8 L\ntyped x\n3e8 6\nend 0\n",
         unfit + "cannot open x: the flight is over\n", 2000},
        {"a typed line where no prompt is", "3e8 6\ntyped x\nfield 0 00000000\n3e8 6\nend 0\n", unfit, 1000},
    };
    for (const auto &c : cases) {
        writebytes(dir + "/it.flight", head + c.flight);
        outcome r = runswingby(headless({"SWINGBY_REPLAY=it.flight"}), {}, "", dir);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(said(r), c.says) << c.what;
        EXPECT_EQ(stepsof(r), c.steps) << c.what;
    }
}

} // namespace

namespace {

// A recording is written again every few seconds while its run goes on:
// the run's own earlier writes are its flight, not a file to keep, so the
// directory holds the flight alone.  The flight of an earlier run at the
// same name is kept, once.
TEST(FlightRuns, ARunsOwnFlightIsRewrittenAndOnlyAnEarlierRunsIsKept)
{
    std::string dir = freshdir("rewritten");
    // A key every half second for five seconds: the flight is written at
    // two and four seconds and at the end.
    auto record = [&](int seed) {
        outcome r = runswingby({"SWINGBY_VIDEO=headless", "SWINGBY_SEED=" + std::to_string(seed),
                                "SWINGBY_SPEED=2000", "SWINGBY_STEPS_PER_KEY=1000", "SWINGBY_RECORD=it.flight"},
                               {}, std::string(10, '6'), dir);
        EXPECT_EQ(r.status, 0);
        return r.err;
    };
    EXPECT_EQ(record(3), "");
    EXPECT_EQ(listing(dir), "it.flight\n");
    std::string first = readbytes(dir + "/it.flight");
    ASSERT_EQ(first.rfind("swingby-flight 1\nplanets 5\nseed 3\n", 0), 0u) << first;

    EXPECT_EQ(record(4), "swingby: the earlier flight there is kept as it.flight.~1~\n");
    EXPECT_EQ(listing(dir), "it.flight\nit.flight.~1~\n");
    EXPECT_EQ(readbytes(dir + "/it.flight.~1~"), first);
    EXPECT_EQ(readbytes(dir + "/it.flight").rfind("swingby-flight 1\nplanets 5\nseed 4\n", 0), 0u);
}

} // namespace
