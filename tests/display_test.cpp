#include <gtest/gtest.h>

#include <cmath>

#include "display/graphics.h"
#include "support.h"

namespace {

struct Display : testing::Test {
    void SetUp() override
    {
        startheadless("");
    }
    void TearDown() override
    {
        stopdisplay();
    }
};

int litcount()
{
    int n = 0;
    for (int y = 0; y < screenheight; y++)
        for (int x = 0; x < screenwidth; x++)
            n += getpixel(x, y) != 0;
    return n;
}

} // namespace

TEST_F(Display, StartsBlackAndKeepsTheLowFourBitsOfAColour)
{
    EXPECT_EQ(litcount(), 0);
    struct {
        int c, shown;
    } cases[] = {{1, 1}, {15, 15}, {16, 0}, {100, 4}, {-1, 15}, {-16, 0}, {255, 15}, {32767, 15}};
    for (const auto &c : cases) {
        putpixel(10, 10, 7);
        putpixel(10, 10, c.c);
        EXPECT_EQ(getpixel(10, 10), c.shown) << "colour " << c.c;
    }
}

TEST_F(Display, ClipsEverythingOffTheScreen)
{
    int offscreen[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, -32768}, {32767, 32767}};
    for (auto &p : offscreen)
        putpixel(p[0], p[1], 15);
    EXPECT_EQ(litcount(), 0);
    EXPECT_EQ(getpixel(-1, 0), 0);

    // A circle around a centre just off the screen keeps its visible part.
    setcolor(12);
    circle(640, 100, 5);
    EXPECT_EQ(getpixel(635, 100), 12);
    EXPECT_EQ(getpixel(639, 100), 0);
    EXPECT_GT(litcount(), 0);
    cleardevice();
    circle(-100, -100, 5);
    EXPECT_EQ(litcount(), 0);
}

TEST_F(Display, CirclesAreRoundAndSymmetric)
{
    for (int r : {1, 2, 5, 10, 32}) {
        cleardevice();
        setcolor(14);
        circle(320, 240, r);
        EXPECT_EQ(getpixel(320 + r, 240), 14) << r;
        EXPECT_EQ(getpixel(320 - r, 240), 14) << r;
        EXPECT_EQ(getpixel(320, 240 + r), 14) << r;
        EXPECT_EQ(getpixel(320, 240 - r), 14) << r;
        EXPECT_EQ(getpixel(320, 240), 0) << r;
        EXPECT_EQ(getpixel(320 + r + 1, 240), 0) << r;
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++) {
                int c = getpixel(320 + dx, 240 + dy);
                ASSERT_EQ(c, getpixel(320 - dx, 240 + dy)) << r;
                ASSERT_EQ(c, getpixel(320 + dx, 240 - dy)) << r;
                ASSERT_EQ(c, getpixel(320 + dy, 240 + dx)) << r;
                if (c != 0) { // on the outline: within half a pixel of the radius
                    double d = std::sqrt(double(dx * dx + dy * dy));
                    ASSERT_LT(std::abs(d - r), 0.75) << r << " at " << dx << "," << dy;
                }
            }
    }
}

TEST_F(Display, CirclesAtTheEdgesAreTheOutlineClipped)
{
    // The outline drawn in the middle, as offsets from its centre.
    const int r = 10;
    setcolor(13);
    circle(320, 240, r);
    bool onoutline[2 * r + 1][2 * r + 1];
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++)
            onoutline[dy + r][dx + r] = getpixel(320 + dx, 240 + dy) != 0;
    // Just on the screen at each edge, one pixel over it, and at corners:
    // the screen holds the outline's points that fall on it and nothing
    // else (a point over the right edge must not wrap into the next row).
    const int centres[][2] = {{10, 100}, {629, 100}, {100, 10}, {100, 469}, {9, 100}, {630, 100},
                              {100, 9},  {100, 470}, {0, 0},    {639, 479}, {639, 0}, {0, 479}};
    for (const auto &c : centres) {
        cleardevice();
        circle(c[0], c[1], r);
        for (int y = 0; y < screenheight; y++)
            for (int x = 0; x < screenwidth; x++) {
                const int dx = x - c[0], dy = y - c[1];
                const bool expected = std::abs(dx) <= r && std::abs(dy) <= r && onoutline[dy + r][dx + r];
                ASSERT_EQ(getpixel(x, y) != 0, expected)
                    << "centre " << c[0] << "," << c[1] << " at " << x << "," << y;
            }
    }
}

TEST_F(Display, RadiusZeroIsTheFourNeighbours)
{
    setcolor(9);
    circle(100, 100, 0);
    EXPECT_EQ(litcount(), 4);
    EXPECT_EQ(getpixel(99, 100), 9);
    EXPECT_EQ(getpixel(101, 100), 9);
    EXPECT_EQ(getpixel(100, 99), 9);
    EXPECT_EQ(getpixel(100, 101), 9);
}

TEST_F(Display, DrawingColourIsTheLowFourBits)
{
    setcolor(26); // 26 & 15 = 10
    circle(50, 50, 3);
    EXPECT_EQ(getpixel(53, 50), 10);
}

TEST_F(Display, CleardeviceBlacksEverything)
{
    for (int y = 0; y < screenheight; y += 7)
        for (int x = 0; x < screenwidth; x += 3)
            putpixel(x, y, x + y);
    cleardevice();
    EXPECT_EQ(litcount(), 0);
}

TEST(DisplayNotStarted, DrawingEndsTheProgramWithTheClassicMessage)
{
    // Without initgraph, or after it failed, the first drawing operation
    // ends the program with status 255.
    closegraph();
    EXPECT_EXIT(putpixel(1, 1, 1), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(setcolor(1), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(circle(1, 1, 1), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(cleardevice(), testing::ExitedWithCode(255), "");
    short driver = 9, mode = 1; // no such mode
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    EXPECT_EXIT(putpixel(1, 1, 1), testing::ExitedWithCode(255), "");
}
