#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/graphics.h"
#include "interaction/commands.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "support.h"

namespace {

// The whole program's loop on the headless display; the input ends after
// the keys, and that end is the key that quits.
void run(const std::string &keys, long stepsperkey)
{
    startheadless(keys, stepsperkey);
    claimsteering();
    claimfieldfiles();
    runloop();
    stopdisplay();
}

} // namespace

TEST(Runloop, DrawsTheFieldAgainAfterACommand)
{
    // The probe rests on the left neighbour of a planet of strength 0 and
    // covers that outline pixel at every step; only a drawing of the field
    // after the command brings it back before the last step moves on.
    setfield({{300, 100, 0}});
    placeprobe(299, 100);
    run("6", 1);
    EXPECT_EQ(getpixel(299, 100), 9);
    EXPECT_EQ(probe.x, 299.25);
    EXPECT_EQ(getpixel(300, 100), 1);
}

TEST(Runloop, DrawsTheFieldAgainAfterAnEscape)
{
    // The second step brings the probe 2000.25 from the far planet.
    setfield({{300, 100, 0}, {-1701, 100, 0}});
    placeprobe(0, 100);
    probe.x = 298.75;
    probe.vx = 1;
    seedrandom(1);
    run("", 2);
    EXPECT_EQ(getpixel(299, 100), 9);
    EXPECT_NE(probe.vx, 1.0) << "relaunched";
}

TEST(Runloop, OneKeyTestPerStepAndTypedAheadKeysInOrder)
{
    setfield({});
    placeprobe(100, 100);
    run("6", 3); // three steps at rest, "6", three steps at speed 1
    EXPECT_EQ(probe.x, 100.75);

    placeprobe(100, 100);
    run("66649", 0); // all of them before any step
    EXPECT_EQ(probe.vx, 3.0);
    EXPECT_EQ(probe.vy, -1.0);
    EXPECT_EQ(probe.x, 100.0);
}

TEST(Runloop, KeysNoCommandClaimsEndIt)
{
    for (std::string quit :
         std::vector<std::string>{"0", "q", "\x1b", "\t", std::string(1, '\0'), "\x80", "\xff"}) {
        setfield({});
        placeprobe(100, 100);
        run(quit + "6", 0);
        EXPECT_EQ(probe.vx, 0.0) << "the key after " << int(static_cast<unsigned char>(quit[0]))
                                 << " was never read";
    }
}

TEST(Steering, KeySequences)
{
    struct {
        const char *keys;
        double vx, vy;
    } cases[] = {
        {"6664", 2, 0}, {"9", 1, -1}, {"1", -1, 1}, {"3", 1, 1},     {"7", -1, -1},  {"2", 0, 1},
        {"8", 0, -1},   {"4", -1, 0}, {"\r", 0, 0}, {"99995", 0, 0}, {"0666", 0, 0}, {"6\r6", 2, 0},
    };
    for (const auto &c : cases) {
        setfield({{500, 400, 3000}});
        placeprobe(100, 100);
        run(c.keys, 0);
        EXPECT_EQ(probe.vx, c.vx) << c.keys;
        EXPECT_EQ(probe.vy, c.vy) << c.keys;
        EXPECT_EQ(probe.x, 100.0) << c.keys;
        EXPECT_EQ(probe.startx, 100) << c.keys;
    }
}

TEST(Steering, FiveStopsWhereTheProbeIsAndKeepsTheStartPoint)
{
    setfield({});
    placeprobe(100, 100);
    run("665", 4); // four steps at rest, at speed 1, at speed 2, at rest
    EXPECT_EQ(probe.vx, 0.0);
    EXPECT_EQ(probe.vy, 0.0);
    EXPECT_EQ(probe.x, 103.0);
    EXPECT_EQ(probe.startx, 100);
    EXPECT_EQ(probe.starty, 100);
}

TEST(Steering, SpaceRelaunchesFromANewRandomPoint)
{
    setfield({{500, 400, 3000}});
    placeprobe(100, 100);
    probe.vx = 3;
    seedrandom(77);
    int x = randbelow(640) + 1;
    int y = randbelow(480) + 1;
    seedrandom(77);
    run(" ", 0);
    EXPECT_EQ(probe.startx, x);
    EXPECT_EQ(probe.starty, y);
    EXPECT_EQ(probe.x, x);
    EXPECT_EQ(probe.vx, 0.0);
    EXPECT_EQ(planetx[0], 500) << "the field stays";
}

TEST(Steering, EnterRedrawsTheFieldAndChangesNothing)
{
    setfield({{300, 100, 0}});
    placeprobe(299, 100);
    probe.x = 298.8; // the first step plots in column 299, the second in 300
    probe.vx = 0.5;
    probe.vy = -0.25;
    run("\r", 1);
    EXPECT_EQ(getpixel(299, 100), 9);
    EXPECT_EQ(probe.vx, 0.5);
    EXPECT_EQ(probe.vy, -0.25);
}
