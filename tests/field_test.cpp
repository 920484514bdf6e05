/*
 * Checks how makefield fills the global planet arrays from random numbers and how drawfield puts
 * planets on the screen. The makefield tests seed the generator twice with the same value, once to
 * make draws by hand and once for makefield, so both see the same sequence. This ties them to the
 * order and number of the draws. The drawing tests run on a headless display and read single
 * pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "display/graphics.h"
#include "sim/field.h"
#include "sim/random.h"
#include "support.h"

TEST(Makefield, DrawsTStrengthXYPerPlanetAndAlternatesTheSign)
{
    // The same draws by hand: t2, t3, x, y for planet 0, then planet 1 ...
    seedrandom(4321);
    int t2[maxplanets], t3[maxplanets], x[maxplanets], y[maxplanets];
    for (int i = 0; i < maxplanets; i++) {
        t2[i] = randbelow(20) + 46;
        t3[i] = randbelow(4) + 1;
        x[i] = randbelow(600) + 41;
        y[i] = randbelow(450) + 31;
    }
    // The draw that follows the planets' own; makefield must leave the generator at this same
    // point.
    int after = randbelow(32768);

    seedrandom(4321);
    planetcount = maxplanets;
    makefield();
    EXPECT_EQ(randbelow(32768), after) << "four draws per planet, no more";
    for (int i = 0; i < maxplanets; i++) {
        EXPECT_EQ(planetx[i], x[i]);
        EXPECT_EQ(planety[i], y[i]);
        // For t2 = 46 and t3 = 1 the product is 1328.848, rounded up to 1329. Planets with an even
        // index pull and those with an odd one push.
        double product = 0.628 * t2[i] * t2[i] * t3[i];
        int magnitude = static_cast<int>(std::ceil(product));
        EXPECT_EQ(planetgm[i], i % 2 == 0 ? magnitude : -magnitude) << i;
        EXPECT_GE(planetx[i], 41);
        EXPECT_LE(planetx[i], 640);
        EXPECT_GE(planety[i], 31);
        EXPECT_LE(planety[i], 480);
    }
}

TEST(Makefield, TellingStrengths)
{
    // Over enough seeds every pair of t2 and t3 turns up as planet 0; the
    // strengths the field gets for them must be these.
    std::map<std::pair<int, int>, int> telling = {
        {{46, 1}, 1329}, {{63, 4}, 9971}, {{64, 4}, 10290}, {{65, 4}, 10614},
        {{50, 1}, 1570}, {{50, 2}, 3140}, {{50, 3}, 4710},  {{50, 4}, 6280},
    };
    std::map<std::pair<int, int>, int> seen;
    // 20 values of t2 times 4 of t3 make 80 pairs; the loop stops once all have turned up, or when
    // the 16-bit seeds run out.
    for (int seed = 0; seed < 65536 && seen.size() < 80; seed++) {
        seedrandom(static_cast<uint16_t>(seed));
        int t2 = randbelow(20) + 46;
        int t3 = randbelow(4) + 1;
        // Seeded again so that makefield draws the same t2 and t3 that were just noted for the
        // key.
        seedrandom(static_cast<uint16_t>(seed));
        planetcount = 1;
        makefield();
        seen[{t2, t3}] = planetgm[0];
    }
    ASSERT_EQ(seen.size(), 80u);
    for (const auto &t : telling)
        EXPECT_EQ(seen[t.first], t.second) << "t2=" << t.first.first << " t3=" << t.first.second;
    std::set<int> distinct;
    for (const auto &s : seen) {
        distinct.insert(s.second);
        EXPECT_GE(s.second, 1329);
        EXPECT_LE(s.second, 10614);
    }
    // No two pairs may round up to the same strength.
    EXPECT_EQ(distinct.size(), 80u);
}

TEST(Makefield, EmptyCountsDrawNothingAndChangeNothing)
{
    for (int count : {0, -1, -32768}) {
        // A known planet goes in first and the count is overwritten after it, so a changed
        // position or strength in slot 0 would show.
        setfield({{1, 2, 3}});
        planetcount = static_cast<int16_t>(count);
        seedrandom(99);
        int next = randbelow(32768);
        seedrandom(99);
        makefield();
        EXPECT_EQ(randbelow(32768), next);
        EXPECT_EQ(planetx[0], 1);
        EXPECT_EQ(planetgm[0], 3);
    }
}

namespace {

struct Drawfield : testing::Test {
    void SetUp() override
    {
        startheadless("");
    }
    void TearDown() override
    {
        stopdisplay();
    }
};

} // namespace

TEST_F(Drawfield, ColourAndRadiusFollowTheStrength)
{
    // Colour 10 is for strengths above 0 and 9 for the rest, 0 included. The radius is the size
    // divided by 1000 with the fraction dropped: 10614 gives 10 and 999 gives 0.
    struct {
        int gm, colour, radius;
    } cases[] = {
        {10614, 10, 10}, {-10614, 9, 10}, {1329, 10, 1}, {-1329, 9, 1},   {9971, 10, 9},   {1000, 10, 1},
        {999, 10, 0},    {-999, 9, 0},    {0, 9, 0},     {-32768, 9, 32}, {32767, 10, 32}, {1, 10, 0},
    };
    for (const auto &c : cases) {
        cleardevice();
        setfield({{320, 240, c.gm}});
        drawfield();
        EXPECT_EQ(getpixel(320, 240), c.colour) << c.gm;
        int r = c.radius == 0 ? 1 : c.radius; // radius 0 is drawn as 1
        EXPECT_EQ(getpixel(320 + r, 240), c.colour) << c.gm;
        EXPECT_EQ(getpixel(320, 240 - r), c.colour) << c.gm;
        EXPECT_EQ(getpixel(320 + r + 1, 240), 0) << c.gm;
        // With r = 1 the pixel at r - 1 is the centre, which is lit, so the check for an empty
        // inside is left out.
        if (r > 1) {
            EXPECT_EQ(getpixel(320 + r - 1, 240), 0) << c.gm;
        }
    }
}

TEST_F(Drawfield, DrawsOverTrailsInIndexOrderAndTwiceIsOnce)
{
    // Two planets sharing a centre: the later one's colour wins there.
    setfield({{100, 100, 2000}, {100, 100, -5000}});
    for (int x = 0; x < screenwidth; x++)
        putpixel(x, 100, 6); // a trail through both
    // The radii are 2 and 5, so the outlines cross this row at 102 and 105, while 101 lies between
    // centre and outline and keeps the trail.
    drawfield();
    EXPECT_EQ(getpixel(100, 100), 9);
    EXPECT_EQ(getpixel(102, 100), 10);
    EXPECT_EQ(getpixel(105, 100), 9);
    EXPECT_EQ(getpixel(101, 100), 6); // drawfield erases nothing
    uint64_t once = screenhash();
    drawfield();
    EXPECT_EQ(screenhash(), once);
}

TEST_F(Drawfield, APlanetOnTheFarEdgeShowsOnlyItsVisibleArc)
{
    // The centre lies one pixel past the last column and row. (639, 476) and (636, 479) are on the
    // outline of radius 4, and (639, 479) is inside it and stays black.
    setfield({{640, 480, 4000}});
    drawfield();
    EXPECT_EQ(getpixel(639, 476), 10);
    EXPECT_EQ(getpixel(636, 479), 10);
    EXPECT_EQ(getpixel(639, 479), 0);
}
