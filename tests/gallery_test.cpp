// Fields that come from elsewhere than the load prompt's own directory: the
// gallery, SWINGBY_FIELD at start; and the time-lapse frames of a run.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "interaction/fieldfile.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "support.h"

namespace {

const std::vector<std::string> headless = {"SWINGBY_VIDEO=headless", "SWINGBY_SEED=1234",
                                           "SWINGBY_STEPS_PER_KEY=0"};

// Start point (10, 20), one planet at (300, 200) of strength 1570.
const std::string onefield("\x0a\x00\x14\x00\x01\x00\x2c\x01\xc8\x00\x22\x06", 12);
// Start point (30, 40), one planet at (100, 50) of strength -1329.
const std::string otherfield("\x1e\x00\x28\x00\x01\x00\x64\x00\x32\x00\xcf\xfa", 12);

} // namespace

namespace {

// Loads a gallery field as the load key would; false if it does not decode.
bool loadgallery(const std::string &name)
{
    std::string bytes = readbytes(std::string(SWINGBY_SOURCE_DIR) + "/data/fields/" + name);
    fieldimage image;
    char why[200];
    if (decodefield(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<long>(bytes.size()), &image, why,
                    sizeof why) != nullptr)
        return false;
    applyfield(image);
    probe.dt = 0.25;
    return true;
}

// The headless display, and the probe's record as at the start of a run.
void startgallery()
{
    startheadless("");
    probe.ddx = 2000;
    probe.ddy = 0;
}

// Two planets, the first attracting and the second repelling.
bool attractorandrepeller()
{
    return planetcount == 2 && planetgm[0] > 0 && planetgm[1] < 0;
}

// The probe's bearing from the first planet, and what it has turned since
// the last one, in radians (-pi to pi).
double turnround(double &bearing)
{
    double angle = std::atan2(probe.y - planety[0], probe.x - planetx[0]);
    double turn = angle - bearing;
    bearing = angle;
    return turn > M_PI ? turn - 2 * M_PI : turn < -M_PI ? turn + 2 * M_PI : turn;
}

bool onscreen()
{
    return probe.x >= 0 && probe.x < 640 && probe.y >= 0 && probe.y < 480;
}

// The first save in dir holds the field given, or, where none is, the
// random field of five planets that stayed.
void expectsaved(const std::string &dir, const std::string &field, const std::string &what)
{
    if (!field.empty()) {
        EXPECT_EQ(readbytes(dir + "/orbsnapA"), field) << what;
    } else {
        EXPECT_EQ(readbytes(dir + "/orbsnapA").size(), 36u) << what << ": the random field stays";
    }
}

} // namespace

TEST(Gallery, EachFieldDoesWhatItsNameSays)
{
    startgallery();

    // A bound orbit: a million steps, never off the screen.
    ASSERT_TRUE(loadgallery("orbit.field"));
    long steps = 0;
    while (steps < 1000000 && !advance() && onscreen())
        steps++;
    EXPECT_EQ(steps, 1000000) << "the orbit left after " << steps << " steps";

    // The figure eight: round both attractors in turn for its first
    // million steps, until a close pass flings it out (off the screen, and
    // then farther than 2000 from a planet, which relaunches it).
    ASSERT_TRUE(loadgallery("figure8.field"));
    ASSERT_EQ(planetcount, 2);
    ASSERT_GT(planetgm[0], 0);
    ASSERT_GT(planetgm[1], 0);
    int turns = 0, last = -1;
    double closest = 1e9;
    bool escaped = false;
    for (steps = 0; steps < 2000000 && !(escaped = advance()); steps++) {
        for (int k = 0; k < 2; k++) {
            double dx = probe.x - planetx[k], dy = probe.y - planety[k];
            closest = std::min(closest, std::sqrt(dx * dx + dy * dy));
            if (dx * dx + dy * dy < 40 * 40 && last != k) {
                turns++;
                last = k;
            }
        }
        if (steps < 1000000) {
            ASSERT_TRUE(onscreen()) << "left the screen after " << steps << " steps";
            if (steps + 1 == 1000000) {
                EXPECT_GT(turns, 100) << "from one attractor to the other and back";
            }
        }
    }
    EXPECT_TRUE(escaped) << "flung out, and relaunched, before two million steps";
    EXPECT_LT(closest, 10) << "by a close pass";

    stopdisplay();
}

// What the bound fields' lines say holds at any moment a user looks: the
// probe stays on the screen, never relaunched, for 100 million steps
// (three seconds of a full-speed run here at 2 planets, two at 7; runs of
// 500 million, ten seconds and more, showed the same).  Too long for a
// sanitized build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_WHEN_SANITIZED() GTEST_SKIP() << "a hundred million steps are too long for a sanitized build"
#else
#define SKIP_WHEN_SANITIZED() (void)0
#endif

namespace {

void expectbound(const char *name)
{
    startgallery();
    ASSERT_TRUE(loadgallery(name));
    long steps = 0;
    while (steps < 100000000 && !advance() && onscreen())
        steps++;
    EXPECT_EQ(steps, 100000000) << name << " left after " << steps << " steps";
    stopdisplay();
}

} // namespace

TEST(Gallery, TheOrbitStaysBound)
{
    SKIP_WHEN_SANITIZED();
    expectbound("orbit.field");
}

TEST(Gallery, TheRingsStayBound)
{
    SKIP_WHEN_SANITIZED();
    expectbound("rings.field");
}

TEST(Gallery, TheCageHoldsTheProbe)
{
    SKIP_WHEN_SANITIZED();
    expectbound("cage.field");
}

TEST(Gallery, TheSlingshotSwingsOnceAndLeavesForGood)
{
    // The slingshot: a fall from beside the repeller (never nearer to it
    // than at the start), one swing round the attractor, whose closest
    // point is drawn in a bright colour on the screen, then off the screen
    // for good after 1,374 steps, and relaunched.
    startgallery();
    ASSERT_TRUE(loadgallery("slingshot.field"));
    ASSERT_TRUE(attractorandrepeller());
    double nearest = 1e9, swept = 0;
    double bearing = std::atan2(probe.y - planety[0], probe.x - planetx[0]);
    int closecolour = -1;
    long leftat = -1;
    const double fromrepeller = std::hypot(probe.x - planetx[1], probe.y - planety[1]);
    double nearestrepeller = fromrepeller;
    bool escaped = false, back = false;
    long steps = 0;
    for (steps = 0; steps < 20000 && !escaped; steps++) {
        escaped = advance();
        if (escaped)
            break;
        double dx = probe.x - planetx[0], dy = probe.y - planety[0];
        double turn = turnround(bearing);
        nearestrepeller = std::min(nearestrepeller, std::hypot(probe.x - planetx[1], probe.y - planety[1]));
        if (leftat >= 0) {
            back = back || onscreen();
            continue;
        }
        if (!onscreen()) {
            leftat = steps;
            continue;
        }
        swept += turn;
        if (std::sqrt(dx * dx + dy * dy) < nearest) {
            nearest = std::sqrt(dx * dx + dy * dy);
            closecolour = getpixel(static_cast<int>(std::ceil(probe.x)), static_cast<int>(std::ceil(probe.y)));
        }
    }
    EXPECT_TRUE(escaped) << "out for good";
    EXPECT_LT(steps, 10000);
    EXPECT_FALSE(back) << "once off the screen, never back on it";
    EXPECT_EQ(leftat, 1374) << "on the screen for 1,374 steps";
    EXPECT_EQ(nearestrepeller, fromrepeller) << "from beside the repeller, and only away from it";
    EXPECT_GT(std::fabs(swept) * 180 / M_PI, 150) << "a swing round the attractor";
    EXPECT_LT(nearest, 150);
    EXPECT_TRUE(closecolour == 7 || closecolour >= 9)
        << "the closest pass in a bright colour, not " << closecolour;
    stopdisplay();
}

TEST(Gallery, RingsSwingToAndFroAndTurnRound)
{
    // Rings: the probe swings to and fro between the attractor and the
    // repeller beside it, and its swings turn slowly all the way round,
    // held close for a million steps.
    startgallery();
    ASSERT_TRUE(loadgallery("rings.field"));
    ASSERT_TRUE(attractorandrepeller());
    double bearing = std::atan2(probe.y - planety[0], probe.x - planetx[0]);
    double turned = 0, far = 0, closest = 1e9, previous = 1e9;
    int swings = 0;
    bool nearing = true;
    long steps = 0;
    for (steps = 0; steps < 1000000 && !advance() && onscreen(); steps++) {
        double dx = probe.x - planetx[0], dy = probe.y - planety[0], r = std::sqrt(dx * dx + dy * dy);
        turned += turnround(bearing);
        if (r > previous && nearing)
            swings++;
        nearing = r < previous;
        previous = r;
        far = std::max(far, r);
        for (int k = 0; k < 2; k++)
            closest = std::min(closest, std::hypot(probe.x - planetx[k], probe.y - planety[k]));
    }
    EXPECT_EQ(steps, 1000000);
    EXPECT_GT(swings, 1000) << "to and fro";
    EXPECT_GT(std::fabs(turned) / (2 * M_PI), 0.75) << "the swings turn round";
    EXPECT_LT(far, 240) << "held close";
    EXPECT_GT(closest, 40) << "round both planets, not through them";
    stopdisplay();
}

TEST(Gallery, TheCageKeepsTheProbeIn)
{
    // The cage: the attractor in a ring of six repellers that keep the
    // probe inside for a million steps, and it comes near each of them.
    startgallery();
    ASSERT_TRUE(loadgallery("cage.field"));
    ASSERT_EQ(planetcount, 7);
    ASSERT_GT(planetgm[0], 0);
    double ring = 1e9;
    for (int k = 1; k < 7; k++) {
        ASSERT_LT(planetgm[k], 0);
        ring = std::min(ring, std::hypot(planetx[k] - planetx[0], planety[k] - planety[0]));
    }
    bool visited[7] = {};
    long steps = 0;
    for (steps = 0; steps < 1000000 && !advance(); steps++) {
        if (std::hypot(probe.x - planetx[0], probe.y - planety[0]) > ring)
            break;
        for (int k = 1; k < 7; k++)
            visited[k] = visited[k] || std::hypot(probe.x - planetx[k], probe.y - planety[k]) < ring * 0.6;
    }
    EXPECT_EQ(steps, 1000000) << "it got out after " << steps << " steps";
    for (int k = 1; k < 7; k++)
        EXPECT_TRUE(visited[k]) << "never near repeller " << k;
    stopdisplay();
}

TEST(Gallery, TwentyPlanetsAndAPathThatWindsAmongThem)
{
    // Twenty planets, the most a field holds, and a path that winds among
    // them on the screen, close by half of them, for its first 48,000
    // steps; then off the screen, never back, until it relaunches.
    startgallery();
    ASSERT_TRUE(loadgallery("twenty.field"));
    EXPECT_EQ(planetcount, 20);
    bool near[20] = {};
    int passed = 0;
    long steps = 0;
    for (steps = 0; steps < 100000 && !advance() && onscreen(); steps++)
        for (int k = 0; k < 20; k++)
            if (!near[k] && std::hypot(probe.x - planetx[k], probe.y - planety[k]) < 35) {
                near[k] = true;
                passed++;
            }
    EXPECT_GE(steps, 48000) << "on the screen for its first 48,000 steps";
    EXPECT_LT(steps, 49000) << "and then off it";
    EXPECT_GE(passed, 10) << "close by that many of the twenty";
    bool escaped = false, back = false;
    for (long more = 0; more < 100000 && !escaped; more++) {
        escaped = advance();
        back = back || (!escaped && onscreen());
    }
    EXPECT_FALSE(back) << "back on the screen before its relaunch";
    EXPECT_TRUE(escaped) << "and relaunched";
    stopdisplay();
}

TEST(Gallery, APlainNameNotHereIsLookedForInTheGallery)
{
    std::string dir = freshdir("gallery");
    mkdir((dir + "/gallery").c_str(), 0755);
    mkdir((dir + "/here").c_str(), 0755);
    writebytes(dir + "/gallery/g.field", onefield);
    auto env = with(headless, {"SWINGBY_GALLERY=" + dir + "/gallery"});
    struct {
        std::string line;
        std::string inhere; // a file of that name in the current directory
        std::string saved;  // what S saves afterwards: the field in force
        std::string err;
    } cases[] = {
        {"g.field", "", onefield, ""},
        {"g.field", otherfield, otherfield, ""}, // the current directory wins
        {"sub/g.field", "", "", "cannot open sub/g.field: No such file or directory\n"},
        {"nosuch.field", "", "", "cannot open nosuch.field: No such file or directory\n"},
        {"g", "", onefield, ""}, // the gallery's names are found without .field
        {"g.field.field", "", "", "cannot open g.field.field: No such file or directory\n"},
        {"g.fiel", "", "", "cannot open g.fiel: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        std::string here = freshdir("here");
        if (!c.inhere.empty())
            writebytes(here + "/g.field", c.inhere);
        outcome r = runswingby(env, {}, "L" + c.line + "\nS", here);
        EXPECT_EQ(r.status, 0) << c.line;
        EXPECT_EQ(r.err, c.err) << c.line;
        expectsaved(here, c.saved, c.line);
    }
}

TEST(Gallery, TheProgramFindsItsOwnGallery)
{
    // Beside the built program, as beside the installed one, with or
    // without .field.
    for (const char *name : {"figure8.field", "figure8"}) {
        std::string here = freshdir("owngallery");
        outcome r = runswingby(headless, {}, "L" + std::string(name) + "\nS", here);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(readbytes(here + "/orbsnapA"),
                  readbytes(std::string(SWINGBY_SOURCE_DIR) + "/data/fields/figure8.field"))
            << name;
    }
}

TEST(Gallery, SwingbyFieldStartsWithThatFieldLoaded)
{
    std::string dir = freshdir("startfield");
    writebytes(dir + "/good", onefield);
    writebytes(dir + "/bad", std::string("\x05\x00\x06\x00\x07", 5));
    struct {
        std::string field;
        std::string saved;
        std::string err;
    } cases[] = {
        {"good", onefield, ""},
        {dir + "/good", onefield, ""},
        {"bad", "", "cannot load bad: it is 5 bytes long; a field file has at least 6\n"},
        {"missing", "", "cannot open missing: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        std::string saved = freshdir("saved");
        writebytes(saved + "/good", onefield);
        writebytes(saved + "/bad", std::string("\x05\x00\x06\x00\x07", 5));
        outcome r = runswingby(with(headless, {"SWINGBY_FIELD=" + c.field}), {}, "S", saved);
        EXPECT_EQ(r.status, 0) << c.field;
        EXPECT_EQ(r.err, c.err) << c.field;
        expectsaved(saved, c.saved, c.field);
    }

    // The random field is made first all the same: a relaunch then starts
    // where it would have without the setting.
    std::string a = freshdir("plain"), b = freshdir("withfield");
    writebytes(b + "/good", onefield);
    EXPECT_EQ(runswingby(headless, {}, " S", a).status, 0);
    EXPECT_EQ(runswingby(with(headless, {"SWINGBY_FIELD=good"}), {}, " S", b).status, 0);
    EXPECT_EQ(readbytes(a + "/orbsnapA").substr(0, 4), readbytes(b + "/orbsnapA").substr(0, 4));
}
