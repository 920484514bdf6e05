/*
 * Pins down how a command line becomes a planet count, what is said when the count differs from
 * what was typed, and how atofvalue turns decimal text into a double. The two count tests walk
 * tables of argument lists and build a new commandline for each row; the atof test compares
 * against strtod or against values written out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "interaction/arguments.h"

namespace {

// A command line as main gets it: the program's name, the arguments, a null.
struct commandline {
    // Owns the characters argv points into, so it must not change once argv is filled; a copied
    // commandline would still point at the original's strings.
    std::vector<std::string> words;
    std::vector<char *> argv;
    explicit commandline(const std::vector<std::string> &args) : words{"swingby"}
    {
        words.insert(words.end(), args.begin(), args.end());
        // Pointers are taken only after the insert, which may move the strings. For an empty word
        // &w[0] is its terminating null, so "" arrives as a real, empty argument.
        for (std::string &w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
    }
    int argc() const
    {
        // The closing null is not counted: for the arguments 3 and 4, argc is 3 while argv holds
        // four pointers.
        return static_cast<int>(words.size());
    }
};

int countfor(const std::vector<std::string> &args)
{
    commandline line(args);
    return planetcountfor(line.argc(), line.argv.data());
}

} // namespace

TEST(PlanetCount, FromTheOneArgument)
{
    // The number is read from the front of the text and truncated toward zero: 12.9 gives 12, and
    // -0.9 gives 0, which means the default of 5. Counts above 20 become 20, while negative ones
    // stay as they are down to -32768. An exponent without digits is dropped, so "1e+" is 1.
    struct {
        std::vector<std::string> args;
        int count;
    } cases[] = {
        {{}, 5},
        {{"0"}, 5},
        {{"abc"}, 5},
        {{"0.5"}, 5},
        {{"-0.9"}, 5},
        {{"0x10"}, 5},
        {{"inf"}, 5},
        {{"nan"}, 5},
        {{""}, 5},
        {{"-"}, 5},
        {{"."}, 5},
        {{"12.9"}, 12},
        {{"12abc"}, 12},
        {{"1e1"}, 10},
        {{"1e"}, 1},
        {{"1e+"}, 1},
        {{".5e1"}, 5},
        {{"  \t7"}, 7},
        {{"+3"}, 3},
        {{"7.9"}, 7},
        {{"20"}, 20},
        {{"21"}, 20},
        {{"65537"}, 20}, // would be 1 in 16 bits
        {{"1e999"}, 20},
        {{"99999999999999999999999999"}, 20},
        {{"-1"}, -1},
        {{"-4"}, -4},
        {{"-65535"}, -32768}, // would be 1 in 16 bits
        {{"-1e999"}, -32768},
        {{"4.99999999999999999999"}, 5}, // the nearest double is 5
        {{"3", "4"}, 5},
        {{"3", "4", "5"}, 5},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const std::string &a : c.args)
            shown += "'" + a + "' ";
        EXPECT_EQ(countfor(c.args), c.count) << shown;
    }
}

TEST(Atof, MatchesTheNearestDoubleOnPlainDecimals)
{
    // Among these are the largest finite double, the smallest normal and the smallest subnormal
    // one, and 1e-400, which underflows to zero.
    const char *texts[] = {
        "0",
        "1",
        "-2.5",
        "3.14159265358979323846",
        "1e10",
        "1.5E-3",
        "123456789012345678901234567890",
        "0.000000000000000000000000001",
        "2.2250738585072014e-308",
        "4.9e-324",
        "1.7976931348623157e308",
        "9007199254740993",
        "0.1",
        "00012.5000",
        "1e-400",
        "-0.0",
    };
    // The comparison is exact, so one wrong last bit fails, though it cannot tell -0.0 from 0.0.
    for (const char *t : texts)
        EXPECT_EQ(atofvalue(t), std::strtod(t, nullptr)) << t;

    // 2^53 + 1 lies halfway between two doubles; a 1 in the thousandth
    // place, far beyond the digits kept as such, tips it upwards.
    std::string halfway = "9007199254740993." + std::string(1000, '0');
    // A tie goes to the even significand, here 2^53 itself; any nonzero digit after the zeros
    // makes 2^53 + 2 the nearer one.
    EXPECT_EQ(atofvalue(halfway.c_str()), 9007199254740992.0);
    std::string above = halfway + "1";
    EXPECT_EQ(atofvalue(above.c_str()), 9007199254740994.0);
    // The 1200 ones alone are about 1.11e1199, beyond a double, but the exponent brings the value
    // back to about 1.11e9.
    std::string many = std::string(1200, '1') + "e-1190";
    EXPECT_EQ(atofvalue(many.c_str()), std::strtod(many.c_str(), nullptr));
    EXPECT_EQ(atofvalue("12abc"), 12.0);
    // strtod would read this as hexadecimal 16, and "infinity" as infinite, so the expected values
    // are written out.
    EXPECT_EQ(atofvalue("0x10"), 0.0);
    EXPECT_EQ(atofvalue("1e5x"), 1e5);
    EXPECT_EQ(atofvalue("1.2.3"), 1.2);
    EXPECT_EQ(atofvalue("infinity"), 0.0);
    // The exponent itself does not fit in 64 bits; it must still act as a huge one and not wrap.
    EXPECT_EQ(atofvalue("1e99999999999999999999"), std::strtod("1e400", nullptr));
}

// A fraction cut off is no surprise, so 12.9 passes in silence, while 12abc, also 12, is reported
// for its unread tail. A trailing blank is no such tail. Control bytes must come out spelled as
// \x1b, not raw.
TEST(PlanetCount, AnArgumentThatGivesOtherThanItSaysIsSaidInOneLine)
{
    // What the line says for each; null: nothing is said, the count is
    // just what the argument asks for.
    struct {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{}, nullptr},
        {{"7"}, nullptr},
        {{"12.9"}, nullptr},
        {{"  \t7"}, nullptr},
        {{"7 "}, nullptr},
        {{"1e1"}, nullptr},
        {{"20"}, nullptr},
        {{"-4"}, nullptr},
        {{"abc"}, "the planet count 'abc' is not a number; using 5 planets"},
        {{""}, "the planet count '' is not a number; using 5 planets"},
        {{"--helpme"}, "the planet count '--helpme' is not a number; using 5 planets"},
        {{"inf"}, "the planet count 'inf' is not a number; using 5 planets"},
        {{"5 extra"}, "the planet count '5 extra' is not a number: it reads as 5 up to ' extra'; using 5 planets"},
        {{"12abc"}, "the planet count '12abc' is not a number: it reads as 12 up to 'abc'; using 12 planets"},
        {{"0x10"},
         "the planet count '0x10' is not a number: it reads as 0 up to 'x10', and 0 planets means the default; "
         "using 5 planets"},
        {{"-4abc"}, "the planet count '-4abc' is not a number: it reads as -4 up to 'abc'; the field is empty"},
        {{"0"}, "the planet count '0' is 0 once truncated, and 0 planets means the default; using 5 planets"},
        {{"-0.9"},
         "the planet count '-0.9' is 0 once truncated, and 0 planets means the default; using 5 planets"},
        {{"21"}, "the planet count '21' is more than the 20 planets a field holds; using 20 planets"},
        {{"1e999"}, "the planet count '1e999' is more than the 20 planets a field holds; using 20 planets"},
        {{"\x1b]0;x\x07"}, "the planet count '\\x1b]0;x\\x07' is not a number; using 5 planets"},
        {{"3", "4"}, "2 arguments, but the planet count is read only from a lone one; using 5 planets"},
        {{"3", "4", "x"}, "3 arguments, but the planet count is read only from a lone one; using 5 planets"},
    };
    for (const auto &c : cases) {
        commandline line(c.args);
        // The sentinel shows that the buffer is left alone when there is nothing to say.
        char note[1000] = "untouched";
        bool said = planetcountnote(line.argc(), line.argv.data(), note, sizeof note);
        // Names the first argument only, so both rows that start with 3 look alike in a failure
        // message.
        std::string shown = c.args.empty() ? "no argument" : "'" + c.args[0] + "'";
        if (c.said == nullptr) {
            EXPECT_FALSE(said) << shown << ": " << note;
            EXPECT_STREQ(note, "untouched") << shown;
        } else {
            EXPECT_TRUE(said) << shown;
            EXPECT_EQ(std::string(note), std::string("swingby: ") + c.said) << shown;
        }
    }
}
