// Fields that come from elsewhere than the load prompt's own directory: the
// gallery, SWINGBY_FIELD at start; and the time-lapse frames of a run.

#include <gtest/gtest.h>

#include <sys/stat.h>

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

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string> &more)
{
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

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
    startheadless("");
    probe.ddx = 2000; // as at the start of a run
    probe.ddy = 0;

    // A bound orbit: a million steps, never off the screen.
    ASSERT_TRUE(loadgallery("orbit.field"));
    long steps = 0;
    while (steps < 1000000 && !advance() && onscreen())
        steps++;
    EXPECT_EQ(steps, 1000000) << "the orbit left after " << steps << " steps";

    // The figure eight: bound too, and round both attractors in turn.
    ASSERT_TRUE(loadgallery("figure8.field"));
    ASSERT_EQ(planetcount, 2);
    ASSERT_GT(planetgm[0], 0);
    ASSERT_GT(planetgm[1], 0);
    int turns = 0, last = -1;
    for (steps = 0; steps < 1000000 && !advance() && onscreen(); steps++) {
        for (int k = 0; k < 2; k++) {
            double dx = probe.x - planetx[k], dy = probe.y - planety[k];
            if (dx * dx + dy * dy < 40 * 40 && last != k) {
                turns++;
                last = k;
            }
        }
    }
    EXPECT_EQ(steps, 1000000);
    EXPECT_GT(turns, 100) << "from one attractor to the other and back";

    // The slingshot: close past the repeller, then away for good.
    ASSERT_TRUE(loadgallery("slingshot.field"));
    double nearest = 1e9;
    bool escaped = false;
    for (steps = 0; steps < 100000 && !escaped; steps++) {
        escaped = advance();
        for (int k = 0; k < planetcount; k++) {
            double dx = probe.x - planetx[k], dy = probe.y - planety[k];
            if (planetgm[k] < 0 && dx * dx + dy * dy < nearest * nearest)
                nearest = std::sqrt(dx * dx + dy * dy);
        }
    }
    EXPECT_TRUE(escaped);
    EXPECT_LT(nearest, 20) << "it passes the repeller close";

    // Twenty planets, the most a field holds, and a path that stays.
    ASSERT_TRUE(loadgallery("twenty.field"));
    EXPECT_EQ(planetcount, 20);
    for (steps = 0; steps < 1000000 && !advance() && onscreen(); steps++) {
    }
    EXPECT_EQ(steps, 1000000);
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
    // Beside the built program, as beside the installed one.
    std::string here = freshdir("owngallery");
    outcome r = runswingby(headless, {}, "Lfigure8.field\nS", here);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readbytes(here + "/orbsnapA"),
              readbytes(std::string(SWINGBY_SOURCE_DIR) + "/data/fields/figure8.field"));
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

TEST(TimeLapse, FramesComeInOrderAndTheLastIsTheScreenshot)
{
    // Keys after 40000 steps each, a frame every 20000: 120000 steps in all.
    std::string dir = freshdir("frames");
    mkdir((dir + "/frames").c_str(), 0755);
    auto env =
        with(headless, {"SWINGBY_STEPS_PER_KEY=40000", "SWINGBY_FRAMES=frames", "SWINGBY_SCREENSHOT=shot.png"});
    outcome r = runswingby(env, {"7"}, "6 ", dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (int i = 1; i <= 6; i++) {
        char name[40];
        std::snprintf(name, sizeof name, "/frames/frame%06d.png", i);
        std::vector<uint8_t> pixels;
        std::vector<uint32_t> palette;
        EXPECT_TRUE(readpicture(dir + name, pixels, palette)) << name;
    }
    EXPECT_EQ(readbytes(dir + "/frames/frame000007.png"), "") << "120000 steps make 6 frames";
    EXPECT_EQ(readbytes(dir + "/frames/frame000006.png"), readbytes(dir + "/shot.png"));
    EXPECT_NE(readbytes(dir + "/frames/frame000005.png"), readbytes(dir + "/shot.png"));

    // Frame 2 is the screen after 40000 steps: what a run that ends there
    // shows.
    std::string early = freshdir("early");
    outcome e = runswingby(with(headless, {"SWINGBY_STEPS_PER_KEY=40000", "SWINGBY_SCREENSHOT=shot.png"}), {"7"},
                           "", early);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(readbytes(early + "/shot.png"), readbytes(dir + "/frames/frame000002.png"));

    // A directory that is not there: one line, and the run goes on.
    std::string none = freshdir("noframes");
    outcome n = runswingby(with(env, {"SWINGBY_FRAMES=missing"}), {"7"}, "6 ", none);
    EXPECT_EQ(n.status, 0);
    EXPECT_EQ(n.err, "swingby: cannot write the frame missing/frame000001.png: No such file or directory; no more "
                     "frames\n");
    EXPECT_FALSE(readbytes(none + "/shot.png").empty());
}

TEST(TimeLapse, ADirectoryThatHoldsFramesOfAnotherRunGetsNone)
{
    // What the directory holds before the run, and whether the run may
    // write its frames there.
    struct held {
        std::vector<std::string> names;
        const char *first; // the frame named in the line, or null: frames are written
    };
    const held cases[] = {
        {{"frame000001.png", "frame000002.png"}, "frame000001.png"},
        {{"frame000100.png", "frame000042.png"}, "frame000042.png"},
        {{"frame1.png", "frame0000001.png", "frame00000x.png", "notes.txt", "frame000001.jpg"}, nullptr},
        {{}, nullptr},
    };
    auto env = with(headless, {"SWINGBY_STEPS_PER_KEY=40000", "SWINGBY_FRAMES=frames", "SWINGBY_STATS=1"});
    for (const held &c : cases) {
        SCOPED_TRACE(c.names.empty() ? "empty" : c.names[0]);
        std::string dir = freshdir("heldframes");
        std::string frames = dir + "/frames/";
        mkdir(frames.c_str(), 0755);
        for (const std::string &name : c.names)
            writebytes(frames + name, "old " + name);
        outcome r = runswingby(env, {"7"}, "6 ", dir);
        ASSERT_EQ(r.status, 0);
        for (const std::string &name : c.names)
            EXPECT_EQ(readbytes(frames + name), "old " + name) << "never touched";
        std::string stats = r.err.substr(r.err.rfind("steps="));
        if (c.first != nullptr) {
            EXPECT_EQ(r.err.substr(0, r.err.find("steps=")),
                      std::string("swingby: frames already holds the frames of another run (") + c.first +
                          "); no frames are written\n");
            EXPECT_EQ(readbytes(dir + "/frames/frame000003.png"), "") << "no frame of this run";
            EXPECT_NE(stats.find(" pictures=0 "), std::string::npos) << stats;
        } else {
            EXPECT_EQ(r.err.find("swingby:"), std::string::npos) << r.err;
            for (int i = 1; i <= 6; i++) {
                char name[40];
                std::snprintf(name, sizeof name, "/frames/frame%06d.png", i);
                EXPECT_EQ(readbytes(dir + name).substr(1, 3), "PNG") << name;
            }
            EXPECT_NE(stats.find(" pictures=6 "), std::string::npos) << stats;
        }
    }
}
