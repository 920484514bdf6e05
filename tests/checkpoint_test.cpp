// Checkpoints of the built program: a replay that starts at one and runs on
// to a step shows the picture and says the stats of the replay from the
// start to that step, whatever the run did before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "interaction/checkpoint.h"
#include "support.h"

namespace {

std::vector<std::string> headless(const std::vector<std::string> &more)
{
    std::vector<std::string> env = {"SWINGBY_VIDEO=headless", "SWINGBY_STATS=1"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// The stats line but its clock: the steps, the frames and the seed.
std::string stats(const outcome &r)
{
    std::string line = r.err.substr(r.err.rfind("steps="));
    return std::regex_replace(line, std::regex("seconds=[0-9.]+ steps_per_second=[0-9]+ "), "");
}

// What the replay said before the stats line.
std::string said(const outcome &r)
{
    return r.err.substr(0, r.err.rfind("steps="));
}

struct recorded {
    std::string dir; // the flight "it.flight", and its checkpoints in checkpoints/
};

// A run recorded with a checkpoint every 30000 steps.
recorded record(const std::string &name, const std::vector<std::string> &env, const std::vector<std::string> &args,
                const std::string &keys)
{
    std::string dir = freshdir(name);
    std::filesystem::create_directory(dir + "/checkpoints");
    std::vector<std::string> all = headless(env);
    all.push_back("SWINGBY_RECORD=it.flight");
    all.push_back("SWINGBY_CHECKPOINTS=checkpoints");
    all.push_back("SWINGBY_CHECKPOINT_STEPS=30000");
    outcome r = runswingby(all, args, keys, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return {dir};
}

outcome replay(const std::string &dir, long long until, const std::string &resume, const std::string &shot,
               const std::vector<std::string> &more = {})
{
    std::vector<std::string> env = headless(
        {"SWINGBY_REPLAY=it.flight", "SWINGBY_UNTIL=" + std::to_string(until), "SWINGBY_SCREENSHOT=" + shot});
    if (!resume.empty())
        env.push_back("SWINGBY_RESUME=" + resume);
    env.insert(env.end(), more.begin(), more.end());
    return runswingby(env, {}, "", dir);
}

std::string checkpoint(long long step)
{
    return "checkpoints/" + std::to_string(step) + ".checkpoint";
}

struct stop {
    const char *what;
    long long from, until; // until 0: the flight's end
};

void expectsame(const recorded &run, const stop &s)
{
    outcome straight = replay(run.dir, s.until, "", "straight.png");
    outcome resumed = replay(run.dir, s.until, checkpoint(s.from), "resumed.png");
    ASSERT_EQ(resumed.status, 0) << s.what << resumed.err;
    EXPECT_EQ(resumed.err.find("cannot resume"), std::string::npos) << s.what << resumed.err;
    EXPECT_EQ(stats(resumed), stats(straight)) << s.what;
    EXPECT_EQ(readbytes(run.dir + "/resumed.png"), readbytes(run.dir + "/straight.png")) << s.what;
}

// Keys at every 40000th step: 6 6 space 9 S 3 L (a name that is not there)
// L (a field of the gallery) 4 space 8, then the end at step 480000.
TEST(Checkpoints, AReplayFromOneIsTheReplayFromTheStart)
{
    std::string gallery = std::string(SWINGBY_SOURCE_DIR) + "/data/fields";
    recorded run =
        record("keys", {"SWINGBY_SEED=2026", "SWINGBY_STEPS_PER_KEY=40000", "SWINGBY_GALLERY=" + gallery}, {"7"},
               "66 9S3Lorbsnapa\nLfigure8.field\n4 8");
    const stop stops[] = {
        {"mid-trajectory, before any key", 30000, 100000},
        {"after a relaunch", 150000, 190000},
        {"after a save", 210000, 300000},
        {"after a failed load and a load", 330000, 350000},
        {"at the step of a key, before it", 360000, 360000},
        {"from a key's step on past it", 360000, 470000},
        {"after the second relaunch, to the flight's end", 420000, 0},
    };
    for (const stop &s : stops)
        expectsame(run, s);
}

// A field that pushes the probe away: it escapes and is launched again
// over and over, with no key.
TEST(Checkpoints, AReplayFromOneAfterEscapesIsTheReplayFromTheStart)
{
    std::string dir = freshdir("field");
    writebytes(dir + "/repel.field", std::string("\x4a\x01\xf0\x00\x01\x00\x40\x01\xf0\x00\x30\xf8", 12));
    recorded run = record(
        "escapes", {"SWINGBY_SEED=77", "SWINGBY_STEPS_PER_KEY=300000", "SWINGBY_FIELD=" + dir + "/repel.field"},
        {}, "");
    expectsame(run, {"after escapes", 60000, 200000});
    expectsame(run, {"after escapes, to the end", 270000, 0});
}

// The checkpoints of a replay, from its start or from a checkpoint (after
// a save, whose series goes on), are those of the run it replays, byte for
// byte.
TEST(Checkpoints, AReplayTakesTheCheckpointsOfItsRun)
{
    recorded run = record("again", {"SWINGBY_SEED=5", "SWINGBY_STEPS_PER_KEY=45000"}, {"4"}, "6 S8L\n9");
    std::filesystem::create_directory(run.dir + "/fromstart");
    std::filesystem::create_directory(run.dir + "/resumed");
    replay(run.dir, 0, "", "a.png", {"SWINGBY_CHECKPOINTS=fromstart", "SWINGBY_CHECKPOINT_STEPS=30000"});
    replay(run.dir, 0, checkpoint(150000), "b.png",
           {"SWINGBY_CHECKPOINTS=resumed", "SWINGBY_CHECKPOINT_STEPS=30000"});
    int compared = 0;
    for (long long step = 30000; step <= 270000; step += 30000) {
        std::string recordedbytes = readbytes(run.dir + "/" + checkpoint(step));
        ASSERT_EQ(static_cast<long>(recordedbytes.size()), checkpointsize) << step;
        EXPECT_EQ(readbytes(run.dir + "/fromstart/" + std::to_string(step) + ".checkpoint"), recordedbytes)
            << step;
        if (step > 150000) {
            EXPECT_EQ(readbytes(run.dir + "/resumed/" + std::to_string(step) + ".checkpoint"), recordedbytes)
                << step;
            compared++;
        }
    }
    EXPECT_EQ(compared, 4);
}

// A long run keeps few checkpoints: one every n steps until there are 64,
// then every 2n, every 4n from 128n on, and so on, each at a multiple of
// the spacing of its time.
TEST(Checkpoints, TheirSpacingDoublesAsTheRunGoesOn)
{
    std::string dir = freshdir("spacing");
    std::filesystem::create_directory(dir + "/checkpoints");
    outcome r = runswingby(headless({"SWINGBY_SEED=12", "SWINGBY_STEPS_PER_KEY=39950", "SWINGBY_RECORD=it.flight",
                                     "SWINGBY_CHECKPOINTS=checkpoints", "SWINGBY_CHECKPOINT_STEPS=100"}),
                           {}, "", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        long long from, to, every;
    } spans[] = {{100, 6400, 100}, {6600, 12800, 200}, {13200, 25600, 400}, {26400, 39200, 800}};
    std::vector<long long> want;
    for (const auto &s : spans)
        for (long long step = s.from; step <= s.to; step += s.every)
            want.push_back(step);
    std::vector<long long> taken;
    for (const auto &e : std::filesystem::directory_iterator(dir + "/checkpoints"))
        taken.push_back(std::stoll(e.path().stem().string()));
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, want);
}

// A checkpoint that is not one of the flight, or none at all, gets one
// line, and the replay is the one from the start.
TEST(Checkpoints, OneOfAnotherFlightIsOneLineAndAReplayFromTheStart)
{
    recorded run = record("one", {"SWINGBY_SEED=8", "SWINGBY_STEPS_PER_KEY=40000"}, {}, "6 9");
    recorded other = record("other", {"SWINGBY_SEED=9", "SWINGBY_STEPS_PER_KEY=40000"}, {}, "6 9");
    std::string cut = readbytes(run.dir + "/" + checkpoint(60000));
    writebytes(run.dir + "/cut.checkpoint", cut.substr(0, cut.size() - 1));
    const struct {
        std::string file, why;
        long long until;
    } cases[] = {
        {other.dir + "/" + checkpoint(60000), "it is a checkpoint of another flight", 100000},
        {run.dir + "/cut.checkpoint", "it is no checkpoint", 100000},
        {run.dir + "/it.flight", "it is no checkpoint", 100000},
        {run.dir + "/" + checkpoint(120000), "it is past the last step", 100000},
        {run.dir + "/missing", "No such file or directory", 100000},
    };
    outcome straight = replay(run.dir, 100000, "", "straight.png");
    for (const auto &c : cases) {
        outcome r = replay(run.dir, c.until, c.file, "fallback.png");
        EXPECT_EQ(said(r),
                  "swingby: cannot resume from " + c.file + ": " + c.why + "; the replay starts at its start\n");
        EXPECT_EQ(stats(r), stats(straight)) << c.file;
        EXPECT_EQ(readbytes(run.dir + "/fallback.png"), readbytes(run.dir + "/straight.png")) << c.file;
    }
}

} // namespace
