#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/flightlog.h"
#include "display/graphics.h"
#include "editor/preview.h"
#include "interaction/commands.h"
#include "interaction/fieldfile.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "support.h"

namespace {

struct runstate {
    proberecord probe;
    uint32_t random;
    int16_t count;
    int16_t x[maxplanets], y[maxplanets], gm[maxplanets];
};

runstate staterun()
{
    runstate s;
    s.probe = probe;
    s.random = randomnow();
    s.count = planetcount;
    std::memcpy(s.x, planetx, sizeof s.x);
    std::memcpy(s.y, planety, sizeof s.y);
    std::memcpy(s.gm, planetgm, sizeof s.gm);
    return s;
}

bool same(const runstate &a, const runstate &b)
{
    const proberecord &p = a.probe, &q = b.probe;
    return p.x == q.x && p.y == q.y && p.vx == q.vx && p.vy == q.vy && p.ax == q.ax && p.ay == q.ay &&
           p.dt == q.dt && p.ddx == q.ddx && p.ddy == q.ddy && p.ddr == q.ddr && p.startx == q.startx &&
           p.starty == q.starty && a.random == b.random && a.count == b.count &&
           std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0 &&
           std::memcmp(a.gm, b.gm, sizeof a.gm) == 0;
}

// The run's state before the editor opens: a field, the probe at rest at
// its start, a nearest-planet record that gives the random colours until
// a planet comes within 1000 (so the generator's copy matters), a seed.
void setrun(int startx, int starty, const std::vector<planet> &planets)
{
    setfield(planets);
    placeprobe(startx, starty);
    probe.ddx = 2000;
    probe.ddy = 0;
    probe.ddr = 2000;
    seedrandom(4242);
}

// The program's run loop, started in the editor, on the headless display.
void runedited(const std::string &keys, long stepsperkey, long long until)
{
    setenv("SWINGBY_EDIT", "1", 1);
    startheadless(keys, stepsperkey);
    flightuntil(until);
    claimsteering();
    claimfieldfiles();
    runloop();
    stopdisplay();
    unsetenv("SWINGBY_EDIT");
}

std::vector<uint8_t> screennow()
{
    return std::vector<uint8_t>(&screen[0][0], &screen[0][0] + sizeof screen);
}

struct fieldcase {
    const char *what;
    int startx, starty;
    std::vector<planet> planets;
    int escapes; // 1 it must, 0 it must not, -1 either
};

// The gallery's twenty planets.
std::vector<planet> twentyplanets(int *startx, int *starty)
{
    std::string bytes = readbytes(std::string(SWINGBY_SOURCE_DIR) + "/data/fields/twenty.field");
    fieldimage image;
    char why[200];
    if (decodefield(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<long>(bytes.size()), &image, why,
                    sizeof why) != nullptr)
        return {};
    std::vector<planet> p;
    p.reserve(maxplanets);
    for (int i = 0; i < image.count; i++)
        p.push_back({image.x[i], image.y[i], image.gm[i]});
    *startx = image.startx;
    *starty = image.starty;
    return p;
}

} // namespace

// What the editor shows of the path is what the fly draws: the editor's
// picture (its whole preview) and the fly's after as many steps agree on
// every pixel but those of the planets and the marks drawn over them.
TEST(Preview, IsThePathTheFlyDraws)
{
    int x20 = 0, y20 = 0;
    std::vector<planet> twenty = twentyplanets(&x20, &y20);
    ASSERT_EQ(twenty.size(), 20u);
    const fieldcase cases[] = {
        {"an orbit (the gallery's)", 38, 404, {{286, 282, 7462}, {292, 302, -6607}}, 0},
        {"an escape before 100,000 steps", 320, 240, {{330, 245, -9000}}, 1},
        // A planet on the probe pulls it nowhere; one of strength 0 stays
        // the nearest and colours the path by the distance to the start.
        {"a planet on the start point", 38, 404, {{38, 404, 0}, {286, 282, 7462}, {292, 302, -6607}}, -1},
        {"twenty planets", x20, y20, twenty, -1},
        // No planet within 1000 at first: the colours come from the
        // generator, the run's own sequence.
        {"random colours at first", 60, 100, {{1200, 130, 9000}}, -1},
    };
    for (const fieldcase &c : cases) {
        SCOPED_TRACE(c.what);
        setrun(c.startx, c.starty, c.planets);
        const runstate before = staterun();

        // The preview alone, for its length.
        fieldimage image;
        fieldof(c.startx, c.starty, c.planets, image);
        preview p;
        previewstart(p, image);
        startheadless("", 0);
        previewmore(p, image, previewmost);
        stopdisplay();
        ASSERT_TRUE(same(staterun(), before)) << "the preview leaves the run's state as it was";
        if (c.escapes >= 0) {
            EXPECT_EQ(p.escaped, c.escapes == 1);
        }
        EXPECT_EQ(p.steps, p.escaped ? p.steps : previewmost);
        std::printf("%s: %lld steps%s\n", c.what, p.steps, p.escaped ? ", then an escape" : "");

        // The editor's picture, then the input ends in it.
        runedited("", 0, 0);
        const std::vector<uint8_t> edited = screennow();
        ASSERT_TRUE(same(staterun(), before)) << "the editor leaves the run's state as it was";

        // Enter flies, and the run ends after as many steps as the preview
        // took.
        runedited("\r", 1000000000, p.steps);
        const std::vector<uint8_t> flown = screennow();
        if (p.escaped) {
            startheadless("", 0);
            EXPECT_TRUE(advance()) << "the step after the preview's last escapes";
            stopdisplay();
        }

        // The planets and the marks: what the editor draws over the path.
        startheadless("", 0);
        cleardevice();
        drawfield();
        for (int y = c.starty - 8; y <= c.starty + 8; y++)
            for (int x = c.startx - 8; x <= c.startx + 8; x++)
                putpixel(x, y, 15);
        const std::vector<uint8_t> over = screennow();
        stopdisplay();

        long differ = 0, trail = 0;
        for (size_t i = 0; i < over.size(); i++) {
            if (over[i] != 0)
                continue;
            differ += edited[i] != flown[i];
            trail += flown[i] != 0;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(trail, 20) << "the path shows";
    }
}

// Escape leaves the run as if the editor had never opened, screen and all,
// whatever was changed in it.
TEST(Preview, EscapeLeavesTheRunAsItWas)
{
    std::vector<uint8_t> pictures[2];
    runstate states[2];
    for (int edited = 0; edited < 2; edited++) {
        setrun(300, 200, {{100, 50, 4000}, {400, 300, -3000}});
        if (edited == 1)
            setenv("SWINGBY_EDIT", "1", 1);
        // Tab, a move, a new planet, a flip, then Escape; a few steps after.
        startheadless(edited == 1 ? std::string("\t\0Ma\0Pf\x1b", 8) : "", 300);
        for (int y = 0; y < screenheight; y++)
            for (int x = 0; x < screenwidth; x++)
                screen[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
        claimsteering();
        claimfieldfiles();
        runloop();
        stopdisplay();
        unsetenv("SWINGBY_EDIT");
        pictures[edited] = screennow();
        states[edited] = staterun();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_TRUE(same(states[0], states[1]));
}
