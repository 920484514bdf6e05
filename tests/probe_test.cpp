/*
 * Single-steps the probe with advance() and checks its position, velocity, nearest-planet record,
 * plotted pixel and escape. Cases place planets with setfield(), put the probe at rest with
 * placeprobe(), overwrite fields of the global probe where an odd position or speed is wanted,
 * then step. A step moves by the old velocity before the new pull counts, so the first step from
 * rest plots at the start point. Colour tests either know the distance or reseed the generator to
 * predict its draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/graphics.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "support.h"

namespace {

// The probe is global and its nearest-planet record outlives a launch, so each test starts by
// overwriting ddx and ddy; otherwise a record left by an earlier test could choose the colours.
struct Advance : testing::Test {
    void SetUp() override
    {
        startheadless("");
        probe.ddx = 2000; // a record that has never held a planet
        probe.ddy = 0;
    }
    void TearDown() override
    {
        stopdisplay();
    }
};

} // namespace

TEST_F(Advance, OnePlanetExample)
{
    setfield({{300, 300, 1570}});
    placeprobe(400, 300);

    EXPECT_FALSE(advance());
    EXPECT_EQ(probe.x, 400.0);
    EXPECT_EQ(probe.y, 300.0);
    // The pull is 1570 / 100^2 = 0.157 toward the planet, and a step of 0.25 makes that a velocity
    // of -0.03925.
    EXPECT_EQ(probe.ax, -0.157);
    EXPECT_EQ(probe.ay, 0.0);
    EXPECT_EQ(probe.vx, -0.03925);
    EXPECT_EQ(probe.ddr, 100.0);
    EXPECT_EQ(getpixel(400, 300), 10);

    // Blacked out so that the second step has to plot again: x = 400 - 0.03925 * 0.25 =
    // 399.9901875, whose ceiling is still column 400.
    putpixel(400, 300, 0);
    EXPECT_FALSE(advance());
    EXPECT_EQ(probe.x, 399.9901875);
    EXPECT_EQ(getpixel(400, 300), 10);
}

TEST_F(Advance, TheFirstStepAfterALaunchPlotsAtTheStartPoint)
{
    seedrandom(7);
    planetcount = 5;
    makefield();
    for (int i = 0; i < 50; i++) {
        launch();
        int x = probe.startx, y = probe.starty;
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 640);
        ASSERT_GE(y, 1);
        ASSERT_LE(y, 480);
        putpixel(x, y, 0);
        ASSERT_FALSE(advance()) << "a generated field is always within reach";
        ASSERT_EQ(probe.x, x);
        ASSERT_EQ(probe.y, y);
        // Start points run to 640 and 480, one past the last column and row, where there is no
        // pixel to read back.
        if (x < 640 && y < 480) {
            ASSERT_EQ(getpixel(x, y), static_cast<int>(std::ceil(probe.ddr / 10)) & 15);
        }
        ASSERT_LT(probe.ddr, 1000);
    }
}

TEST_F(Advance, EscapeIsAboveTwoThousandAtTheFirstPlanetInIndexOrder)
{
    // Exactly 2000 away: no escape.
    setfield({{-1700, 0, 1000}});
    placeprobe(300, 0);
    EXPECT_FALSE(advance());

    // Just above: an escape, however near the other planets are.
    setfield({{300, 1, 1000}, {-1700, 1, 1000}});
    placeprobe(300, 0);
    probe.x = 300.0000001;
    // 301 is the ceiling of 300.0000001, the column a plotting step would have painted over.
    putpixel(301, 0, 7);
    double vx = probe.vx;
    EXPECT_TRUE(advance());
    EXPECT_EQ(getpixel(301, 0), 7) << "an escaping step plots nothing";
    EXPECT_EQ(probe.vx, vx) << "nor changes the velocity";
    // The planet before it was added and recorded as the nearest.
    EXPECT_NE(probe.ax, 0.0);
    EXPECT_NEAR(probe.ddx, 0.0000001, 1e-12);
    EXPECT_EQ(probe.ddy, -1.0);
}

TEST_F(Advance, TrailColourBands)
{
    // The probe at rest d pixels right of a weak planet: the colour is the
    // ceiling of d / 10, shown as its low four bits, so 16 draws black.
    struct {
        double d;
        int value;
    } cases[] = {
        {10, 1},     {10.5, 2}, {150, 15}, {151, 16}, {155, 16}, {160, 16},  {161, 17},
        {310.5, 32}, {475, 48}, {635, 64}, {795, 80}, {955, 96}, {999, 100}, {0.5, 1},
    };
    for (const auto &c : cases) {
        // Strength 0: no pull, but still the nearest planet.  It stands
        // off the screen where needed, so the probe is always near x = 320.
        int planet = 320 - static_cast<int>(c.d);
        setfield({{planet, 240, 0}});
        placeprobe(0, 240);
        probe.x = planet + c.d;
        int column = static_cast<int>(std::ceil(probe.x));
        // A colour that none of the cases gives, so a trail pixel drawn black differs from one not
        // drawn.
        putpixel(column, 240, 7);
        EXPECT_FALSE(advance());
        EXPECT_EQ(getpixel(column, 240), c.value & 15) << "distance " << c.d;
    }
}

TEST_F(Advance, FarFromEveryPlanetTheLastRecordedDistanceColours)
{
    setfield({{-700, 100, 1000}});
    placeprobe(-400, 100); // 300 away: colour 30
    EXPECT_FALSE(advance());
    // A step of 0.25 at 4000 moves 1000, from -400 to 600. That is 1300 from the planet: too far
    // to be recorded, too near to escape.
    probe.vx = 4000; // flung 1000 further in one step, beyond any record
    seedrandom(5);
    // Peeks at the next number, then reseeds; had advance() drawn one, the last check would see
    // the number after it.
    int next = randbelow(32768);
    seedrandom(5);
    EXPECT_FALSE(advance());
    EXPECT_EQ(probe.x, 600.0);
    EXPECT_EQ(probe.ddr, 300.0);
    EXPECT_EQ(getpixel(600, 100), 30 & 15);
    EXPECT_EQ(randbelow(32768), next) << "a recorded distance never draws from the generator";
}

TEST_F(Advance, AnEmptyFieldTakesTheRandomColoursAndNeverEscapes)
{
    planetcount = -4;
    placeprobe(320, 240);
    seedrandom(11);
    // The added 1 keeps random colours within 1 to 15, never black.
    int expected = randbelow(15) + 1;
    seedrandom(11);
    EXPECT_FALSE(advance());
    EXPECT_EQ(getpixel(320, 240), expected);
    for (int i = 0; i < 1000; i++)
        ASSERT_FALSE(advance());
    EXPECT_EQ(probe.x, 320.0);
    EXPECT_EQ(probe.y, 240.0);
}

TEST_F(Advance, PixelsAtTheCeilingOfThePositionModulo65536)
{
    struct {
        // For example 65636.3 has the ceiling 65637, less 65536 is 101. 639.01 goes to 640, off
        // the screen, and -1 marks that the row stays black.
        double x;
        int column;
    } cases[] = {{100.2, 101}, {100, 100}, {-0.5, 0}, {65636.3, 101}, {-65536.0 + 5.5, 6}, {639.01, -1}};
    planetcount = 0;
    for (const auto &c : cases) {
        cleardevice();
        placeprobe(0, 50);
        probe.x = c.x;
        // With no planets nothing replaces this record, so the colour is the ceiling of 5 / 10.
        probe.ddx = 5; // colour 1
        EXPECT_FALSE(advance());
        if (c.column < 0) {
            for (int x = 0; x < screenwidth; x++)
                EXPECT_EQ(getpixel(x, 50), 0);
        } else {
            EXPECT_EQ(getpixel(c.column, 50), 1) << c.x;
        }
    }
}

TEST_F(Advance, AProbeOnAPlanetsCentreStaysFinite)
{
    setfield({{200, 200, 5000}, {260, 200, 3000}});
    placeprobe(200, 200);
    EXPECT_FALSE(advance());
    // Only the second planet pulls: toward +x.
    EXPECT_EQ(probe.ay, 0.0);
    // The planet underneath adds no pull yet is recorded as nearest, at distance 0; the other, 60
    // away, gives 3000 / 60^2.
    EXPECT_DOUBLE_EQ(probe.ax, 3000.0 / 3600.0);
    EXPECT_EQ(probe.ddr, 0.0);
    EXPECT_EQ(getpixel(200, 200), 0); // colour ceil(0) = 0
    for (int i = 0; i < 100000; i++) {
        if (advance())
            break;
        ASSERT_TRUE(std::isfinite(probe.x) && std::isfinite(probe.vx) && std::isfinite(probe.ax));
        ASSERT_TRUE(std::isfinite(probe.y) && std::isfinite(probe.vy) && std::isfinite(probe.ay));
    }

    // So near that 1 / dr^3 overflows.
    setfield({{0, 0, 5000}});
    placeprobe(0, 0);
    // Set after placeprobe(), which takes the start point; 1e-120 cubed is below the smallest
    // double.
    probe.y = 1e-120;
    EXPECT_FALSE(advance());
    EXPECT_TRUE(std::isfinite(probe.ay));
    EXPECT_TRUE(std::isfinite(probe.vy));
}

TEST_F(Advance, RepellingAndAttractingPull)
{
    setfield({{300, 300, -1570}});
    placeprobe(400, 300);
    advance();
    EXPECT_EQ(probe.ax, 0.157);
    setfield({{300, 300, 0}});
    placeprobe(400, 300);
    advance();
    EXPECT_EQ(probe.ax, 0.0);
    EXPECT_EQ(probe.ddr, 100.0);
}

TEST(Launch, SetsTheStepAndRestsAtARandomPoint)
{
    // Stale values, to show which ones launch() replaces and that ddx is not among them.
    probe.dt = 3;
    probe.vx = 5;
    probe.ddx = 17;
    seedrandom(3);
    // The column is drawn before the row; swapping the two draws would change every seeded run.
    int x = randbelow(640) + 1;
    int y = randbelow(480) + 1;
    seedrandom(3);
    launch();
    EXPECT_EQ(probe.dt, 0.25);
    EXPECT_EQ(probe.startx, x);
    EXPECT_EQ(probe.starty, y);
    EXPECT_EQ(probe.x, x);
    EXPECT_EQ(probe.vx, 0.0);
    EXPECT_EQ(probe.ax, 0.0);
    EXPECT_EQ(probe.ddx, 17.0) << "the nearest-planet record survives a launch";
}
