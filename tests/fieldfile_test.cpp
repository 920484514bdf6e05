#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/graphics.h"
#include "interaction/commands.h"
#include "interaction/fieldfile.h"
#include "interaction/runloop.h"
#include "sim/field.h"
#include "sim/probe.h"
#include "sim/random.h"
#include "support.h"

namespace {

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        if (!s.empty())
            s += ' ';
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::string words(const std::vector<int> &ws)
{
    std::string s;
    for (int w : ws) {
        s += static_cast<char>(w & 0xff);
        s += static_cast<char>((w >> 8) & 0xff);
    }
    return s;
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Each test works in a directory of its own, where the saves go.
struct FieldFiles : testing::Test {
    std::string home;
    std::string dir;
    std::string said; // standard output of the last run
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        dir = freshdir("fieldfiles");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        resetsavenames();
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(home.c_str()), 0);
    }

    // The program's loop with the given keys (and lines), returning what it
    // said on standard error.
    std::string run(const std::string &keys, long stepsperkey = 0)
    {
        startheadless(keys, stepsperkey);
        claimsteering();
        claimfieldfiles();
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        runloop();
        std::string err = testing::internal::GetCapturedStderr();
        said = testing::internal::GetCapturedStdout();
        stopdisplay();
        return err;
    }
};

} // namespace

TEST_F(FieldFiles, TheSmallExampleByteForByte)
{
    setfield({{100, 50, -1329}});
    placeprobe(300, 200);
    EXPECT_EQ(run("S"), "");
    EXPECT_EQ(said, "") << "a save shows nothing";
    EXPECT_EQ(hex(readbytes("orbsnapA")), "2C 01 C8 00 01 00 64 00 32 00 CF FA");
}

TEST_F(FieldFiles, LengthFollowsTheCount)
{
    struct {
        int count;
        size_t length;
    } cases[] = {{5, 36}, {20, 126}, {1, 12}, {0, 6}, {-4, 6}};
    for (const auto &c : cases) {
        resetsavenames();
        seedrandom(3);
        planetcount = static_cast<int16_t>(c.count);
        makefield();
        placeprobe(10, 20);
        run("S");
        std::string bytes = readbytes("orbsnapA");
        EXPECT_EQ(bytes.size(), c.length) << c.count;
        EXPECT_EQ(bytes.substr(0, 6), words({10, 20, c.count})) << c.count;
    }
}

TEST_F(FieldFiles, TheSeriesGoesOnPastZWithTwoLetters)
{
    setfield({{1, 2, 3}});
    placeprobe(5, 5);
    run(std::string(28, 'S') + "s");
    const char *names[] = {"orbsnapA", "orbsnapB", "orbsnapZ", "orbsnapAA", "orbsnapAB", "orbsnapAC"};
    for (const char *n : names)
        EXPECT_TRUE(exists(n)) << n;
    EXPECT_FALSE(exists("orbsnap["));
    EXPECT_FALSE(exists("orbsnapAD"));
}

TEST_F(FieldFiles, ANewRunStartsAgainAtA)
{
    setfield({{1, 2, 3}});
    placeprobe(5, 5);
    run("S");
    setfield({{7, 8, 9}});
    resetsavenames(); // as at the start of the program
    run("S");
    EXPECT_EQ(readbytes("orbsnapA"), words({5, 5, 1, 7, 8, 9}));
    EXPECT_FALSE(exists("orbsnapB"));
}

TEST_F(FieldFiles, TheSavedStartPointIsTheCurrentTrajectorys)
{
    setfield({{300, 300, 2000}});
    placeprobe(100, 100);
    run("665S", 50); // steering and stopping move the probe, not the start
    EXPECT_EQ(readbytes("orbsnapA").substr(0, 4), words({100, 100}));
    EXPECT_NE(probe.x, 100.0);

    seedrandom(9);
    int x = randbelow(640) + 1, y = randbelow(480) + 1;
    seedrandom(9);
    run(" S", 50);
    EXPECT_EQ(readbytes("orbsnapB").substr(0, 4), words({x, y}));
}

TEST_F(FieldFiles, ALoadRestartsThePathTakenBeforeAnySteering)
{
    setfield({{300, 240, 4000}, {400, 200, -2000}});
    placeprobe(200, 180);
    run("S");
    std::string saved = readbytes("orbsnapA");

    // Where the probe is 100 steps after the start point, unsteered.
    startheadless("");
    placeprobe(200, 180);
    for (int i = 0; i < 100; i++)
        ASSERT_FALSE(advance());
    double x = probe.x, y = probe.y;
    stopdisplay();

    setfield({{10, 10, 100}});
    placeprobe(600, 400);
    probe.vx = 5;
    std::string err = run("Lorbsnapa\nLorbsnapA\n", 100);
    EXPECT_EQ(err, "cannot open orbsnapa: No such file or directory\n");
    EXPECT_EQ(planetcount, 2);
    EXPECT_EQ(planetgm[1], -2000);
    EXPECT_EQ(probe.startx, 200);
    EXPECT_EQ(probe.x, x);
    EXPECT_EQ(probe.y, y);
    EXPECT_EQ(getpixel(10, 10), 0) << "the load cleared the old trails and field";

    run("S"); // the next name of the series: loading does not reset it
    EXPECT_EQ(readbytes("orbsnapB"), saved);
}

TEST_F(FieldFiles, BadLoadsChangeNothing)
{
    writebytes("short", words({1, 2, 5, 10, 20, 30}));
    writebytes("tooshort", std::string("\x05\x00\x06\x00\x07", 5));
    writebytes("count21", words({1, 2, 21}) + std::string(21 * 6, '\0'));
    mkdir("adirectory", 0755);
    mkfifo("afifo", 0644);
    std::string longname(200, 'n');
    writebytes(longname.substr(0, 150), words({1, 2, 0})); // a prefix must not be opened instead
    writebytes("a", words({1, 2, 0}));

    struct {
        std::string line;
        std::string message; // on standard error; "" for none
    } cases[] = {
        {"nosuch\n", "cannot open nosuch: No such file or directory\n"},
        {"adirectory\n", "cannot open adirectory: Is a directory\n"},
        {"afifo\n", "cannot open afifo: not a regular file\n"},
        {"short\n", "cannot load short: it is cut short: 12 bytes, where 5 planets take 36\n"},
        {"tooshort\n", "cannot load tooshort: it is 5 bytes long; a field file has at least 6\n"},
        {"count21\n", "cannot load count21: it claims 21 planets; a field holds at most 20\n"},
        {longname + "\n", "cannot load it: the name is longer than 159 bytes\n"},
        // Control characters of a typed name reach no terminal as they are.
        {"\033]0;pwned\007\n", "cannot open \\x1b]0;pwned\\x07: No such file or directory\n"},
        // DEL, which a terminal may take as a rubout of what stands before.
        {"ab\x7f\x7f"
         "cd\n",
         "cannot open ab\\x7f\\x7fcd: No such file or directory\n"},
        {"a\x9b"
         "b\xc2\x9b"
         "c\xc3\xa9\n",
         "cannot open a\\x9bb\\xc2\\x9bc\xc3\xa9: No such file or directory\n"},
        // Nor do the controls that turn text around ("exe.txt" shown as
        // "txt.exe").
        {"\xe2\x80\xaetxt.exe\xe2\x81\xa9\n",
         "cannot open \\xe2\\x80\\xaetxt.exe\\xe2\\x81\\xa9: No such file or directory\n"},
        // The Arabic letter mark, the left-to-right and right-to-left marks
        // and the isolates turn text around too; the line and paragraph
        // separators break the line.
        {"a\xd8\x9c"
         "b\xe2\x80\x8e"
         "c\xe2\x80\x8f"
         "d\xe2\x81\xa6"
         "e\xe2\x81\xa7"
         "f\xe2\x81\xa8\n",
         "cannot open "
         "a\\xd8\\x9cb\\xe2\\x80\\x8ec\\xe2\\x80\\x8fd\\xe2\\x81\\xa6e\\xe2\\x81\\xa7f\\xe2\\x81\\xa8: No "
         "such file or directory\n"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9\n",
         "cannot open a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9: No such file or directory\n"},
        // What is no UTF-8 at all: a UTF-16 surrogate, a code point above
        // U+10FFFF, a lead byte of no character, overlong forms of "/" and
        // of a control character; the characters beside them stay whole.
        {"\xed\xa0\x80"
         "a\xf4\x90\x80\x80"
         "b\xf8\x88\x80\x80"
         "c\xc0\xaf"
         "d\xe0\x80\x9b"
         "\xc3\xa9\n",
         "cannot open "
         "\\xed\\xa0\\x80a\\xf4\\x90\\x80\\x80b\\xf8\\x88\\x80\\x80c\\xc0\\xafd\\xe0\\x80\\x9b\xc3\xa9: No "
         "such file or directory\n"},
        // A file's name ends at a NUL: "a" is there, and is not what was typed.
        {std::string("a\0b\n", 4), "cannot load a\\x00b: a name may not hold a NUL character\n"},
        {"\n", ""},
        {"", ""}, // the input ends at the prompt
    };
    for (const auto &c : cases) {
        setfield({{11, 22, 3333}, {44, 55, -6666}});
        placeprobe(123, 321);
        probe.vx = 0.5;
        std::string err = run("L" + c.line);
        EXPECT_EQ(err, c.message) << c.line;
        EXPECT_EQ(planetcount, 2) << c.line;
        EXPECT_EQ(planetx[1], 44) << c.line;
        EXPECT_EQ(planetgm[1], -6666) << c.line;
        EXPECT_EQ(probe.startx, 123) << c.line;
        EXPECT_EQ(probe.x, 123.0) << c.line;
        EXPECT_EQ(probe.vx, 0.5) << c.line;
    }
}

TEST_F(FieldFiles, CountsOfZeroOrLessLoadAnEmptyFieldAndExtraBytesAreIgnored)
{
    struct {
        std::string bytes;
        int count;
    } cases[] = {
        {words({7, 8, 0}), 0},
        {words({7, 8, -3}), -3},
        {words({7, 8, -3, 1, 2, 3}), -3},
        {words({7, 8, 1, 100, 50, -1329, 9, 9, 9}), 1},
    };
    for (const auto &c : cases) {
        writebytes("field", c.bytes);
        setfield({{11, 22, 3333}, {44, 55, -6666}});
        placeprobe(123, 321);
        probe.vx = 2;
        EXPECT_EQ(run("Lfield\n"), "");
        EXPECT_EQ(said, "Load what file?") << "no line break, nothing else";
        EXPECT_EQ(planetcount, c.count);
        EXPECT_EQ(probe.startx, 7);
        EXPECT_EQ(probe.starty, 8);
        EXPECT_EQ(probe.vx, 0.0);
    }
    EXPECT_EQ(planety[0], 50);
}

TEST_F(FieldFiles, AFailedSaveKeepsTheOlderFileAndUsesUpItsName)
{
    mkdir("orbsnapA", 0755);
    writebytes("orbsnapA/keep", "precious");
    writebytes("orbsnapB", "older");
    setfield({{1, 2, 3}});
    placeprobe(4, 5);
    std::string err = run("SS");
    EXPECT_EQ(err, "cannot save orbsnapA: Is a directory\n");
    EXPECT_EQ(readbytes("orbsnapA/keep"), "precious");
    EXPECT_EQ(readbytes("orbsnapB"), words({4, 5, 1, 1, 2, 3})) << "the next save goes on to B";
    EXPECT_EQ(readbytes("orbsnapB.~1~"), "older") << "which this run did not write";
    // No temporary file is left behind.
    EXPECT_EQ(listing("."), "orbsnapA\norbsnapB\norbsnapB.~1~\n");
}

TEST_F(FieldFiles, ASaveKeepsThePermissionsOfTheFileItReplacesAndNothingMore)
{
    struct {
        mode_t before, after;
        bool throughalink;
    } cases[] = {
        {0640, 0640, false},
        {04755, 0755, false}, // never set-user-ID
        {06755, 0755, true},  // nor set-group-ID, even from a link's target
        {01600, 0600, false},
    };
    for (const auto &c : cases) {
        unlink("orbsnapA");
        unlink("target");
        writebytes(c.throughalink ? "target" : "orbsnapA", "older");
        chmod(c.throughalink ? "target" : "orbsnapA", c.before);
        if (c.throughalink) {
            ASSERT_EQ(symlink("target", "orbsnapA"), 0);
        }
        setfield({{1, 2, 3}});
        placeprobe(4, 5);
        resetsavenames();
        EXPECT_EQ(run("S"), "");
        struct stat st;
        ASSERT_EQ(lstat("orbsnapA", &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "a link at the name is replaced itself";
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
        EXPECT_EQ(readbytes("orbsnapA"), words({4, 5, 1, 1, 2, 3}));
        if (c.throughalink) {
            EXPECT_EQ(readbytes("target"), "older");
        }
    }
}

TEST_F(FieldFiles, NobodyCanBlockASaveByGuessingItsTemporaryNames)
{
    // The names an earlier, predictable scheme used, all taken.
    for (int i = 0; i < 100; i++)
        writebytes(".orbsnapA." + std::to_string(getpid()) + "." + std::to_string(i) + ".tmp", "theirs");
    setfield({{1, 2, 3}});
    placeprobe(4, 5);
    EXPECT_EQ(run("S"), "");
    EXPECT_EQ(readbytes("orbsnapA"), words({4, 5, 1, 1, 2, 3}));
    EXPECT_EQ(readbytes(".orbsnapA." + std::to_string(getpid()) + ".7.tmp"), "theirs");
    // A new file has a new file's permissions: 0666 less the umask.
    mode_t mask = umask(022);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat("orbsnapA", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(FieldFiles, ASaveDoesNotReplaceAFileTheUserMayNotWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    writebytes("orbsnapA", "read only");
    chmod("orbsnapA", 0444);
    setfield({{1, 2, 3}});
    placeprobe(4, 5);
    EXPECT_EQ(run("S"), "cannot save orbsnapA: Permission denied\n");
    EXPECT_EQ(readbytes("orbsnapA"), "read only");
}

TEST(FieldFileFormat, DecodesWhatItEncodes)
{
    setfield({{-1, 32767, -32768}, {640, 480, 0}});
    probe.startx = -300;
    probe.starty = 32767;
    uint8_t bytes[fieldfilemost];
    int n = encodefield(bytes);
    ASSERT_EQ(n, 18);
    fieldimage image;
    char why[200];
    ASSERT_EQ(decodefield(bytes, n, &image, why, sizeof why), nullptr);
    EXPECT_EQ(image.startx, -300);
    EXPECT_EQ(image.starty, 32767);
    EXPECT_EQ(image.count, 2);
    EXPECT_EQ(image.x[0], -1);
    EXPECT_EQ(image.y[0], 32767);
    EXPECT_EQ(image.gm[0], -32768);
    EXPECT_EQ(image.x[1], 640);
}
