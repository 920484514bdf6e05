// The time-lapse: SWINGBY_FRAMES' pictures of a run, in order, and never
// mixed with another run's.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

const std::vector<std::string> headless = {"SWINGBY_VIDEO=headless", "SWINGBY_SEED=1234",
                                           "SWINGBY_STEPS_PER_KEY=0"};

} // namespace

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

    // A directory that is not there: one line, and the run goes on, to
    // end with the failure.
    std::string none = freshdir("noframes");
    outcome n = runswingby(with(env, {"SWINGBY_FRAMES=missing"}), {"7"}, "6 ", none);
    EXPECT_EQ(n.status, 1);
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
        ASSERT_EQ(r.status, c.first != nullptr ? 1 : 0) << "frames asked for and not written are a failure";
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

// Two runs started together with one directory: the first to claim it
// writes every frame, and the other none, with a line; a claim that a
// killed run left is taken over.
TEST(TimeLapse, TwoRunsAtOnceInOneDirectoryDoNotMix)
{
    std::string dir = freshdir("together");
    mkdir((dir + "/frames").c_str(), 0755);
    std::string out = shell(dir, "for seed in 1 2; do printf 66666666 | SWINGBY_VIDEO=headless SWINGBY_SEED=$seed "
                                 "SWINGBY_STEPS_PER_KEY=20000 SWINGBY_FRAMES=frames SWINGBY_FRAME_STEPS=5000 "
                                 "SWINGBY_STATS=1 SWINGBY_SCREENSHOT=shot$seed.png \"$0\" 2>&1 | "
                                 "sed \"s/^steps=.* pictures=\\([0-9]*\\).*/pictures=\\1/\" & done; wait");
    EXPECT_NE(out.find("swingby: another run is writing its frames into frames; no frames are written\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("pictures=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pictures=36\n"), std::string::npos) << out;
    std::string names = listing(dir + "/frames");
    EXPECT_EQ(names.find("frame000037.png"), std::string::npos);
    EXPECT_NE(names.find("frame000036.png"), std::string::npos);
    EXPECT_EQ(names.find(".swingby"), std::string::npos) << "the claim goes with its run";
    // The last frame is one run's screenshot: all of them are that run's.
    std::string last = readbytes(dir + "/frames/frame000036.png");
    EXPECT_TRUE(last == readbytes(dir + "/shot1.png") || last == readbytes(dir + "/shot2.png"));

    // A killed run's claim, a lock file nobody holds, is taken over.
    std::string empty = freshdir("claimed");
    writebytes(empty + "/.swingby-frames", "");
    outcome r = runswingby(
        with(headless, {"SWINGBY_STEPS_PER_KEY=20000", "SWINGBY_FRAMES=.", "SWINGBY_FRAME_STEPS=10000"}), {}, "6",
        empty);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(empty), "frame000001.png\nframe000002.png\nframe000003.png\nframe000004.png\n");
}
