// Checkpoints of the built program: a replay that starts at one and runs on
// to a step shows the picture and says the stats of the replay from the
// start to that step, whatever the run did before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "display/crc32.h"
#include "interaction/checkpoint.h"
#include "support.h"

namespace {

std::vector<std::string> headless(const std::vector<std::string> &more)
{
    std::vector<std::string> env = {"SWINGBY_VIDEO=headless", "SWINGBY_STATS=1"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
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
    EXPECT_EQ(statswithoutclock(resumed), statswithoutclock(straight)) << s.what;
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
        {run.dir + "/cut.checkpoint", "it is no checkpoint (it is cut short or too long)", 100000},
        {run.dir + "/it.flight", "it is no checkpoint", 100000},
        {run.dir + "/" + checkpoint(120000), "it is past the last step", 100000},
        {run.dir + "/missing", "No such file or directory", 100000},
    };
    outcome straight = replay(run.dir, 100000, "", "straight.png");
    for (const auto &c : cases) {
        outcome r = replay(run.dir, c.until, c.file, "fallback.png");
        EXPECT_EQ(said(r),
                  "swingby: cannot resume from " + c.file + ": " + c.why + "; the replay starts at its start\n");
        EXPECT_EQ(statswithoutclock(r), statswithoutclock(straight)) << c.file;
        EXPECT_EQ(readbytes(run.dir + "/fallback.png"), readbytes(run.dir + "/straight.png")) << c.file;
    }
}

// Where each field lies in a checkpoint (the layout in checkpoint.h).
enum : size_t {
    atversion = 8,
    attaken = 12,
    atuntilkey = 20,
    atrecords = 28,
    atlast = 36,
    atprobe = 56, // x, y, vx, vy, ax, ay, dt, ddx, ddy, ddr
    atcount = 140,
    atplanets = 142,
    atsuffix = 262,
    atcolumn = 278,
    atrow = 280,
    atcolour = 282,
    atscreen = 283,
};

std::string number(unsigned long long v, int n)
{
    std::string b;
    for (int i = 0; i < n; i++)
        b += static_cast<char>(v >> (8 * i));
    return b;
}

std::string real(double v)
{
    unsigned long long u;
    std::memcpy(&u, &v, sizeof u);
    return number(u, 8);
}

// The checkpoint with bytes put at an offset, its check sum made to match
// again unless damaged says it is not.
std::string edited(std::string c, size_t at, const std::string &bytes, bool damaged = false)
{
    c.replace(at, bytes.size(), bytes);
    if (!damaged) {
        uint32_t sum = crc32(reinterpret_cast<const uint8_t *>(c.data()), static_cast<long>(c.size()) - 4);
        c.replace(c.size() - 4, 4, number(sum, 4));
    }
    return c;
}

// A checkpoint damaged or edited, field by field: each gets one line that
// says why, and the replay is the one from the start, to the byte.  No
// count, however near 2^63, overflows (the sanitizer build checks) or
// hangs the run.
TEST(Checkpoints, ADamagedOrEditedOneIsOneLineAndAReplayFromTheStart)
{
    recorded run = record("edited", {"SWINGBY_SEED=8", "SWINGBY_STEPS_PER_KEY=40000"}, {}, "6 9S");
    recorded other = record("graft", {"SWINGBY_SEED=9", "SWINGBY_STEPS_PER_KEY=40000"}, {}, "6 9S");
    const std::string c = readbytes(run.dir + "/" + checkpoint(60000));
    const std::string o = readbytes(other.dir + "/" + checkpoint(60000));
    ASSERT_EQ(static_cast<long>(c.size()), checkpointsize);
    const long long big = std::numeric_limits<long long>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string damaged = "it is damaged (its check sum does not match)";
    const std::string steps = "its step count is out of range";
    const std::string place = "its place in the flight is out of range";
    const std::string probe = "its probe is not where a probe can be (a value of it is no finite number)";
    const std::string v1 = c.substr(0, atversion) + number(1, 4) + c.substr(atversion + 4, 8) +
                           std::string(8, '\0') + c.substr(atversion + 12, c.size() - atversion - 16);
    const struct {
        const char *what;
        std::string bytes, why;
    } cases[] = {
        {"a pixel changed", edited(c, atscreen + 5000, "\x77", true), damaged},
        {"the whole screen overwritten",
         edited(c, atscreen, std::string(screenwidth * screenheight / 2, 'U'), true), damaged},
        {"a planet moved", edited(c, atplanets, number(300, 2), true), damaged},
        {"another flight's state grafted on", c.substr(0, atprobe) + o.substr(atprobe), damaged},
        {"the check sum itself", edited(c, c.size() - 4, std::string(4, '\0'), true), damaged},
        {"a checkpoint of version 1", v1, "it is a checkpoint of version 1; this program reads version 2"},
        {"steps 2^63 - 1", edited(c, attaken, number(big, 8)), steps},
        {"steps 2^63 - 1, the last key there too",
         edited(edited(c, attaken, number(big, 8)), atlast, number(big - 1, 8)), steps},
        {"steps 2^60", edited(c, attaken, number(1ULL << 60, 8)), steps},
        {"steps -1", edited(c, attaken, number(~0ULL, 8)), steps},
        {"steps 2^60 - 1, past the last step", edited(c, attaken, number((1ULL << 60) - 1, 8)),
         "it is past the last step"},
        {"steps before a key -1", edited(c, atuntilkey, number(~0ULL, 8)),
         "its steps before a key are out of range"},
        {"steps before a key 2^63 - 1", edited(c, atuntilkey, number(big, 8)),
         "its steps before a key are out of range"},
        {"records -1", edited(c, atrecords, number(~0ULL, 8)), place},
        {"records 2^62", edited(c, atrecords, number(1ULL << 62, 8)), place},
        {"records past the flight", edited(c, atrecords, number(50, 8)), "it is a checkpoint of another flight"},
        {"the last key after the step", edited(c, atlast, number(60001, 8)), place},
        {"the last key 2^63 - 1", edited(c, atlast, number(big, 8)), place},
        {"the last key -1", edited(c, atlast, number(~0ULL, 8)), place},
        {"the last key moved", edited(c, atlast, number(1, 8)), "it is a checkpoint of another flight"},
        {"the probe at NaN", edited(c, atprobe, real(nan)), probe},
        {"the probe's velocity infinite", edited(c, atprobe + 3 * 8, real(-inf)), probe},
        {"the time step NaN", edited(c, atprobe + 6 * 8, real(nan)), probe},
        {"the nearest distance infinite", edited(c, atprobe + 9 * 8, real(inf)), probe},
        {"21 planets", edited(c, atcount, number(21, 2)), "its planet count is out of range"},
        {"32767 planets", edited(c, atcount, number(32767, 2)), "its planet count is out of range"},
        {"a save series of a small letter", edited(c, atsuffix, "a"), "its save series is out of range"},
        {"a save series with no end", edited(c, atsuffix, std::string(16, 'A')),
         "its save series is out of range"},
        {"an empty save series", edited(c, atsuffix, std::string(1, '\0')), "its save series is out of range"},
        {"the cursor past the last column", edited(c, atcolumn, number(80, 2)),
         "its text cursor is off the screen"},
        {"the cursor above the screen", edited(c, atrow, number(0xffff, 2)), "its text cursor is off the screen"},
        {"colour 16", edited(c, atcolour, number(16, 1)), "its drawing colour is out of range"},
    };
    // Each to step 100000, and to the flight's end, where no last step
    // stands between a count and the sums the flight's steps make with it.
    for (long long until : {100000LL, 0LL}) {
        outcome straight = replay(run.dir, until, "", "straight.png");
        for (const auto &e : cases) {
            writebytes(run.dir + "/edited.checkpoint", e.bytes);
            outcome r = replay(run.dir, until, "edited.checkpoint", "fallback.png");
            std::string why =
                until == 0 && e.why == "it is past the last step" ? "it is a checkpoint of another flight" : e.why;
            EXPECT_EQ(r.status, 0) << e.what;
            EXPECT_EQ(said(r), "swingby: cannot resume from edited.checkpoint: " + why +
                                   "; the replay starts at its start\n")
                << e.what << ", until " << until;
            EXPECT_EQ(statswithoutclock(r), statswithoutclock(straight)) << e.what;
            EXPECT_EQ(readbytes(run.dir + "/fallback.png"), readbytes(run.dir + "/straight.png")) << e.what;
        }
    }
    // Edited within every range and the check sum made to match, it is put
    // in force: a planet's slot past the count, the generator, the colour.
    writebytes(run.dir + "/edited.checkpoint",
               edited(edited(c, atplanets + 6 * 19, number(1234, 2)), atcolour, number(14, 1)));
    outcome r = replay(run.dir, 100000, "edited.checkpoint", "resumed.png");
    EXPECT_EQ(said(r), "");
}

// The steps since the last time-lapse frame are the steps taken modulo the
// frames' spacing: a checkpoint holds no time-lapse count that could
// disagree with the spacing in force (one of 50000 steps resumed under
// 7000 used to wait for a frame that never came), and a replay resumed
// with a time-lapse draws the frames of the replay from the start.
TEST(Checkpoints, ATimeLapseOfAnySpacingGoesOnFromOne)
{
    std::string gallery = std::string(SWINGBY_SOURCE_DIR) + "/data/fields";
    recorded run = record("lapse", {"SWINGBY_SEED=2026", "SWINGBY_STEPS_PER_KEY=40000"}, {"7"}, "66 9S3");
    std::filesystem::create_directory(run.dir + "/frames50000");
    std::filesystem::create_directory(run.dir + "/lapsed");
    replay(run.dir, 0, "", "a.png",
           {"SWINGBY_CHECKPOINTS=lapsed", "SWINGBY_CHECKPOINT_STEPS=30000", "SWINGBY_FRAMES=frames50000",
            "SWINGBY_FRAME_STEPS=50000"});
    std::string taken = readbytes(run.dir + "/lapsed/60000.checkpoint");
    EXPECT_EQ(taken, readbytes(run.dir + "/" + checkpoint(60000))) << "the same bytes, with a time-lapse or not";
    for (const char *gap : {"7000", "50000", "60000"}) {
        std::string from = std::string("from") + gap, resumed = std::string("resumed") + gap;
        std::filesystem::create_directory(run.dir + "/" + from);
        std::filesystem::create_directory(run.dir + "/" + resumed);
        std::string steps = std::string("SWINGBY_FRAME_STEPS=") + gap;
        outcome straight = replay(run.dir, 200000, "", "straight.png", {"SWINGBY_FRAMES=" + from, steps});
        outcome r = replay(run.dir, 200000, "lapsed/60000.checkpoint", "resumed.png",
                           {"SWINGBY_FRAMES=" + resumed, steps});
        ASSERT_EQ(r.status, 0) << gap << r.err;
        EXPECT_EQ(said(r), "") << gap;
        EXPECT_EQ(readbytes(run.dir + "/resumed.png"), readbytes(run.dir + "/straight.png")) << gap;
        // The resumed run's frames are the last ones of the run from the
        // start, numbered from 1.
        long long every = std::stoll(gap);
        long long skipped = 60000 / every;
        long long count = 200000 / every - skipped;
        ASSERT_GT(count, 0);
        for (long long k = 1; k <= count + 1; k++) {
            char mine[40], theirs[40];
            std::snprintf(mine, sizeof mine, "/frame%06lld.png", k);
            std::snprintf(theirs, sizeof theirs, "/frame%06lld.png", k + skipped);
            EXPECT_EQ(readbytes(run.dir + "/" + resumed + mine), readbytes(run.dir + "/" + from + theirs))
                << gap << ", frame " << k;
        }
    }
}

} // namespace
