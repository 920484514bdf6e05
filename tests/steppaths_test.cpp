// Whole runs of the built program with the step it takes by default and with
// the plain step (SWINGBY_STEP=scalar): the same checkpoints, which hold the
// whole probe state to the bit, the same picture and the same stats line.
// And the build's arithmetic, which both steps rely on.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "interaction/checkpoint.h"
#include "support.h"

namespace {

// "" when a and b are the same bytes, else where they first differ: the
// bytes themselves are too many to print.
std::string difference(const std::string &a, const std::string &b)
{
    if (a == b)
        return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        at++;
    return "differ from byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

struct run {
    outcome result;
    std::string dir; // shot.png, it.flight and checkpoints/
};

run runwith(const std::string &name, const std::vector<std::string> &env, const std::vector<std::string> &args,
            const std::string &keys)
{
    std::string dir = freshdir(name);
    std::filesystem::create_directory(dir + "/checkpoints");
    std::vector<std::string> all =
        with({"SWINGBY_VIDEO=headless", "SWINGBY_STATS=1", "SWINGBY_SCREENSHOT=shot.png",
              "SWINGBY_RECORD=it.flight", "SWINGBY_CHECKPOINTS=checkpoints", "SWINGBY_CHECKPOINT_STEPS=30000"},
             env);
    return {runswingby(all, args, keys, dir), dir};
}

// The run with each step; returns the default step's checkpoints' bytes,
// the last one last.
std::vector<std::string> expectbothstepsalike(const std::string &what, const std::vector<std::string> &env,
                                              const std::vector<std::string> &args, const std::string &keys)
{
    run chosen = runwith("chosen", env, args, keys);
    run plain = runwith("plain", with(env, {"SWINGBY_STEP=scalar"}), args, keys);
    EXPECT_EQ(chosen.result.status, 0) << what << chosen.result.err;
    EXPECT_EQ(plain.result.status, 0) << what << plain.result.err;
    EXPECT_EQ(statswithoutclock(chosen.result), statswithoutclock(plain.result)) << what;
    std::string shot = readbytes(chosen.dir + "/shot.png");
    EXPECT_FALSE(shot.empty()) << what;
    EXPECT_EQ(difference(shot, readbytes(plain.dir + "/shot.png")), "") << what << ": the screenshots";
    EXPECT_EQ(difference(readbytes(chosen.dir + "/it.flight"), readbytes(plain.dir + "/it.flight")), "")
        << what << ": the flights";
    std::vector<std::string> checkpoints;
    for (long long step = 30000;; step += 30000) {
        std::string name = "/checkpoints/" + std::to_string(step) + ".checkpoint";
        if (!std::filesystem::exists(chosen.dir + name) && !std::filesystem::exists(plain.dir + name))
            break;
        checkpoints.push_back(readbytes(chosen.dir + name));
        EXPECT_EQ(checkpoints.back().size(), static_cast<size_t>(checkpointsize)) << what << ", step " << step;
        EXPECT_EQ(difference(checkpoints.back(), readbytes(plain.dir + name)), "")
            << what << ": the checkpoints at step " << step;
    }
    EXPECT_GT(checkpoints.size(), 5u) << what;
    return checkpoints;
}

// The probe's x and y in a checkpoint (after the magic, the version, five
// counts and the generator).
void probeat(const std::string &checkpoint, double &x, double &y)
{
    const size_t at = 12 + 5 * 8 + 4;
    ASSERT_GE(checkpoint.size(), at + 16);
    std::memcpy(&x, checkpoint.data() + at, 8);
    std::memcpy(&y, checkpoint.data() + at + 8, 8);
}

struct planet16 {
    int16_t x, y, gm;
};

// A field file: the start, the count, each planet.
std::string fieldfile(int16_t startx, int16_t starty, const std::vector<planet16> &planets)
{
    std::vector<int16_t> words = {startx, starty, static_cast<int16_t>(planets.size())};
    for (const planet16 &p : planets)
        words.insert(words.end(), {p.x, p.y, p.gm});
    std::string bytes;
    for (int16_t w : words) {
        bytes += static_cast<char>(static_cast<uint16_t>(w) & 0xff);
        bytes += static_cast<char>(static_cast<uint16_t>(w) >> 8);
    }
    return bytes;
}

} // namespace

TEST(StepPaths, SteeredRunsAreTheSameWithEitherStep)
{
    for (const char *planets : {"1", "2", "5", "20"})
        expectbothstepsalike(std::string(planets) + " planets",
                             {"SWINGBY_SEED=4242", "SWINGBY_STEPS_PER_KEY=300000"}, {planets}, "66 9\r3");
}

// With seed 77 (and the five planets of the random field drawn), the
// probe's second relaunch after the field's start is at (172, 298); these
// fields push it out each time, and each has a planet there.  Where all
// that is there sits on that one point, the probe rests on it to the end:
// no planet pulls a probe on its centre.
TEST(StepPaths, ARelaunchOntoAPlanetsCentreIsTheSameWithEitherStep)
{
    const struct {
        const char *what;
        std::vector<planet16> planets;
        bool rests;
    } fields[] = {
        {"one planet", {{172, 298, -2000}}, true},
        {"coincident planets", {{172, 298, 3000}, {172, 298, -2000}, {172, 298, -4000}, {172, 298, 1000}}, true},
        {"one planet of five",
         {{400, 100, -3000}, {100, 400, -2500}, {172, 298, -2000}, {560, 420, -1500}, {330, 240, -1000}},
         false},
        {"a coincident pair of twenty", {}, false},
    };
    for (const auto &f : fields) {
        std::vector<planet16> planets = f.planets;
        if (planets.empty()) {
            for (int i = 0; i < 20; i++)
                planets.push_back({static_cast<int16_t>(40 + 29 * i), static_cast<int16_t>(30 + 21 * i), -1500});
            planets[17] = {172, 298, 2500};
            planets[18] = {172, 298, -5000};
        }
        std::string dir = freshdir("fields");
        writebytes(dir + "/it.field", fieldfile(330, 240, planets));
        std::vector<std::string> checkpoints = expectbothstepsalike(
            f.what, {"SWINGBY_SEED=77", "SWINGBY_STEPS_PER_KEY=600000", "SWINGBY_FIELD=" + dir + "/it.field"}, {},
            "");
        if (f.rests && !checkpoints.empty()) {
            double x, y;
            probeat(checkpoints.back(), x, y);
            EXPECT_EQ(x, 172) << f.what;
            EXPECT_EQ(y, 298) << f.what;
        }
    }
}

// Both steps are exact only as long as the build's flags keep the doubles'
// arithmetic as written, whatever CXXFLAGS a user built with.
TEST(StepPaths, TheBuildKeepsTheIEEEArithmetic)
{
    EXPECT_EQ(FLT_EVAL_METHOD, 0) << "wider intermediates than doubles";
    volatile double tiny = 0x1p-1060, zero = 0, one = 1, big = 0x1p53;
    EXPECT_NE(tiny * 0.5, 0) << "subnormals flushed to zero";
    EXPECT_NE(tiny + zero, 0) << "subnormals read as zero";
    EXPECT_LT(one / -zero, 0) << "the sign of a zero lost";
    EXPECT_EQ((big + one) - big, 0) << "a sum reassociated";
    // (1 + 2^-30)(1 - 2^-30) rounds to 1; fused, the sum would keep -2^-60.
    volatile double a = 1 + 0x1p-30, b = 1 - 0x1p-30;
    EXPECT_EQ(a * b - one, 0) << "a product and a sum fused";
}
