/*
 * Starts the program with the editor switched on, feeds it keys as input and looks at what it
 * leaves in a directory: saved fields, a flight record and screenshots, besides its status and
 * error line. The editing runs find a start field written there beforehand and get their settings
 * through the environment. Expected fields are spelled out as little-endian words, so a key is
 * judged by its effect on the saved file. The last test replays a recorded run and compares the
 * pictures.
 */
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

const std::vector<std::string> edithead = {"SWINGBY_VIDEO=headless", "SWINGBY_SEED=1234", "SWINGBY_EDIT=1",
                                           "SWINGBY_STEPS_PER_KEY=0"};

// Start point (300, 200), one planet at (100, 50) of strength -1329.
const std::string onefield("\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\xcf\xfa", 12);

// An extended key is a zero byte followed by its scan code. The zero comes from the constructor
// with a count and a character, since a literal holding just a zero byte would make an empty
// string.
std::string extended(char scan)
{
    return std::string(1, '\0') + scan;
}

} // namespace

// The editor's keys on the headless display, and the field S then saves.
TEST(EditorKeys, EachKeyGivesTheSavedBytes)
{
    const std::string up = extended(72), right = extended(77), tenleft = extended(115);
    const std::string insert = extended(82), del = extended(83), backtab = extended(15);
    // Lengths are given because the bytes contain zeros. Strengths start from -1329: stronger by
    // 100 and 1,000 gives -2429, or 83 f6, weaker by as much gives -229, or 1b ff, and a new
    // planet has 5000, or 88 13.
    struct {
        const char *what;
        std::string keys;
        std::string saved;
    } cases[] = {
        {"nothing changed", "S", onefield},
        {"the start point moved by the arrows", up + right + right + "S",
         std::string("\x2e\x01\xc7\x00\x01\x00\x64\x00\x32\x00\xcf\xfa", 12)},
        {"ten to the left with Shift", tenleft + "S",
         std::string("\x22\x01\xc8\x00\x01\x00\x64\x00\x32\x00\xcf\xfa", 12)},
        {"Tab, then a flip", "\tfS", std::string("\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\x31\x05", 12)},
        {"stronger by 100, by 1,000 with Shift", "\t=+S",
         std::string("\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\x83\xf6", 12)},
        {"weaker by 100, by 1,000 with Shift", "\t-_S",
         std::string("\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\x1b\xff", 12)},
        {"A adds an attracting planet at the start point", "aS",
         std::string("\x2c\x01\xc8\x00\x02\x00\x64\x00\x32\x00\xcf\xfa\x2c\x01\xc8\x00\x88\x13", 18)},
        {"Insert does too, at the selected planet", "\t" + insert + up + "S",
         std::string("\x2c\x01\xc8\x00\x02\x00\x64\x00\x32\x00\xcf\xfa\x64\x00\x31\x00\x88\x13", 18)},
        {"Shift+Tab selects the last planet, Delete removes it", backtab + del + "S",
         std::string("\x2c\x01\xc8\x00\x00\x00", 6)},
        {"Ctrl+Z undoes, Ctrl+Y redoes",
         "\tf\x1a"
         "S"
         "\x19S",
         onefield + std::string("\x2c\x01\xc8\x00\x01\x00\x64\x00\x32\x00\x31\x05", 12)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a directory without saves, since one left by an earlier case would be
        // read as its own.
        std::string dir = freshdir("editkeys");
        writebytes(dir + "/start.field", onefield);
        outcome r = runswingby(with(edithead, {"SWINGBY_FIELD=start.field"}), {}, c.keys, dir);
        EXPECT_EQ(r.status, 0);
        // One save, or two one after the other.
        EXPECT_EQ(readbytes(dir + "/orbsnapA") + readbytes(dir + "/orbsnapB"), c.saved);
    }
}

TEST(EditorKeys, TheTwentyFirstPlanetIsRefusedWithALine)
{
    std::string dir = freshdir("edit21");
    std::string twenty = readbytes(std::string(SWINGBY_SOURCE_DIR) + "/data/fields/twenty.field");
    writebytes(dir + "/twenty.field", twenty);
    outcome r = runswingby(with(edithead, {"SWINGBY_FIELD=twenty.field"}), {}, "aS", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "no 21st planet: a field holds at most 20\n");
    // Twenty planets take 6 + 20 * 6 = 126 bytes, so the save after the refused key must hold the
    // field unchanged.
    EXPECT_EQ(readbytes(dir + "/orbsnapA"), twenty.substr(0, 126));
}

// A fly is recorded as a load is: the replay of a run that used the
// editor gives its picture, with no key of the editor in the flight.
TEST(EditorKeys, AFlyIsRecordedAndReplays)
{
    std::string dir = freshdir("editfly");
    writebytes(dir + "/start.field", onefield);
    std::vector<std::string> env = {"SWINGBY_VIDEO=headless", "SWINGBY_SEED=99", "SWINGBY_EDIT=1",
                                    "SWINGBY_STEPS_PER_KEY=20000", "SWINGBY_FIELD=start.field"};
    // Tab selects the planet, a adds another on top of it, Up moves that one to (100, 49), Return
    // flies, and 6 is a key of the flight.
    outcome live = runswingby(with(env, {"SWINGBY_RECORD=run.flight", "SWINGBY_SCREENSHOT=live.png"}), {},
                              "\ta" + extended(72) + "\r" + "6", dir);
    ASSERT_EQ(live.status, 0) << live.err;
    std::string flight = readbytes(dir + "/run.flight");
    // rfind from position 0 can match only at the very start, so this tests how the file begins.
    EXPECT_EQ(flight.rfind("swingby-flight 2\n", 0), 0u) << flight;
    // Two planets make 6 + 2 * 6 = 18 bytes of field. The number before a key is in hex: 4e20 is
    // 20,000, the steps per key set above.
    EXPECT_NE(flight.find("\n0 fly\nfield 18 "), std::string::npos) << flight;
    EXPECT_NE(flight.find("\n4e20 6\n"), std::string::npos) << flight;

    // No seed, start field or editor setting is passed here, so the run has to come from the
    // flight file.
    outcome replay = runswingby(
        {"SWINGBY_VIDEO=headless", "SWINGBY_REPLAY=run.flight", "SWINGBY_SCREENSHOT=replay.png"}, {}, "", dir);
    ASSERT_EQ(replay.status, 0) << replay.err;
    std::vector<uint8_t> a, b;
    std::vector<uint32_t> pa, pb;
    ASSERT_TRUE(readpicture(dir + "/live.png", a, pa));
    ASSERT_TRUE(readpicture(dir + "/replay.png", b, pb));
    EXPECT_TRUE(a == b);

    // Without the editor, the same keys give another picture: the fly
    // changed the run.
    outcome plain = runswingby(with(env, {"SWINGBY_EDIT=0", "SWINGBY_SCREENSHOT=plain.png"}), {}, "6", dir);
    ASSERT_TRUE(readpicture(dir + "/plain.png", b, pb));
    EXPECT_FALSE(a == b);
}
