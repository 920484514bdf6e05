/*
 * Checks the text form of a recorded flight in memory, without running the program. The tests
 * build a flight record through the flightadd functions, encode it to text, decode that text into
 * a second record and compare the two, or hand the decoder damaged text and look at the reason it
 * gives. The two records and the text buffer are shared by the tests, so a test that builds a
 * flight calls start first, and encoded copies its result out before the buffer is used again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/flight.h"

namespace {

// Flights are large records; the tests share two.
flight made, read;
char text[flighttextmost];

std::string encoded(const flight &f)
{
    return std::string(text, static_cast<size_t>(encodeflight(f, text)));
}

// Null, or why the text is no flight.
std::string decoded(const std::string &t)
{
    // The reason may be written into this local buffer, so it is copied into a string before the
    // function returns.
    char why[300];
    const char *bad = decodeflight(t.data(), static_cast<long>(t.size()), read, why, sizeof why);
    return bad == nullptr ? "" : bad;
}

// Resets the counters and leaves the old records and texts where they are; what lies past the
// counts no longer belongs to the flight.
void start(flight &f, int planets, unsigned seed, long long speed)
{
    f.planets = static_cast<int16_t>(planets);
    f.seed = static_cast<uint16_t>(seed);
    f.speed = speed;
    f.count = f.keys = f.texts = f.fields = 0;
    f.endsteps = 0;
}

const std::string head = "swingby-flight 1\nplanets 7\nseed 4242\nspeed 0\n";

TEST(Flights, EveryKindOfRecordReadsBackAsWritten)
{
    start(made, 7, 4242, 2000);
    // Little-endian words: start point 300, 200, a count of 1, then a planet at 100, 50 with
    // -1329.
    const uint8_t field[12] = {0x2c, 0x01, 0xc8, 0x00, 0x01, 0x00, 0x64, 0x00, 0x32, 0x00, 0xcf, 0xfa};
    // A line added before any key is written as startfield; after a load key the same call gives
    // typed.
    ASSERT_TRUE(flightaddline(made, 11, "orbit.field")); // SWINGBY_FIELD
    ASSERT_TRUE(flightaddfield(made, field, 12, nullptr));
    // The header's numbers are decimal, but steps are written in hexadecimal: 2000000 becomes
    // 1e8480.
    ASSERT_TRUE(flightaddkey(made, 2000000, '6'));
    ASSERT_TRUE(flightaddkey(made, 0, ' '));
    ASSERT_TRUE(flightaddkey(made, 1234, 'L'));
    ASSERT_TRUE(flightaddline(made, 8, "orbsnapA"));
    ASSERT_TRUE(flightaddfield(made, field, 12, nullptr));
    ASSERT_TRUE(flightaddkey(made, 5, 'l'));
    // Space, backslash, the control byte and both bytes above 0x7f must come out as \x escapes, so
    // that a typed name stays one unbroken word on its line.
    ASSERT_TRUE(flightaddline(made, 12, "my \\field\x01\xc3\xa9"));
    // A length of -1 stands for a field that could not be read, and the reason is kept in place of
    // its bytes.
    ASSERT_TRUE(flightaddfield(made, nullptr, -1, "No such file or directory"));
    ASSERT_TRUE(flightaddkey(made, 7, 'L'));
    // Negative lengths are outcomes of the prompt, not texts: -1 is written as typed-ended and -2
    // as typed-too-long. A length of 0, further down, is an empty line and stays a plain typed.
    ASSERT_TRUE(flightaddline(made, -1, nullptr));
    ASSERT_TRUE(flightaddkey(made, 0, 'L'));
    ASSERT_TRUE(flightaddline(made, -2, nullptr));
    ASSERT_TRUE(flightaddkey(made, 9, 'L'));
    ASSERT_TRUE(flightaddline(made, 0, ""));
    ASSERT_TRUE(flightaddkey(made, 1, 13));
    ASSERT_TRUE(flightaddkey(made, 0, 0));
    made.endsteps = 0x3e8;

    std::string t = encoded(made);
    EXPECT_EQ(t, "swingby-flight 1\nplanets 7\nseed 4242\nspeed 2000\nstartfield orbit.field\n"
                 "field 12 d8ef6cf8 2c01c800010064003200cffa\n"
                 "1e8480 6\n0 \\x20\n4d2 L\ntyped orbsnapA\nfield 12 d8ef6cf8 2c01c800010064003200cffa\n"
                 "5 l\ntyped my\\x20\\x5cfield\\x01\\xc3\\xa9\nunread No\\x20such\\x20file\\x20or\\x20directory\n"
                 "7 L\ntyped-ended\n0 L\ntyped-too-long\n9 L\ntyped\n1 \\x0d\n0 \\x00\nend 3e8\n");
    ASSERT_EQ(decoded(t), "");
    EXPECT_EQ(read.planets, 7);
    EXPECT_EQ(read.seed, 4242);
    EXPECT_EQ(read.speed, 2000);
    EXPECT_EQ(read.keys, 9);
    EXPECT_EQ(read.endsteps, 0x3e8);
    ASSERT_EQ(read.count, made.count);
    for (long i = 0; i < read.count; i++) {
        EXPECT_EQ(read.records[i].kind, made.records[i].kind) << i;
        EXPECT_EQ(read.records[i].steps, made.records[i].steps) << i;
        EXPECT_EQ(read.records[i].value, made.records[i].value) << i;
    }
    // Records 8 and 9 are the line typed after the l key and the reason its field was unread. The
    // loop above does not compare texts, so these two are looked at here.
    EXPECT_STREQ(read.text[read.records[8].slot], "my \\field\x01\xc3\xa9");
    EXPECT_STREQ(read.text[read.records[9].slot], "No such file or directory");
    EXPECT_EQ(encoded(read), t);

    // A copy with CRLF line ends is the same flight.
    std::string crlf;
    // A carriage return among the keys is escaped as \x0d, so the raw ones in this copy are all
    // line ends.
    for (char c : t)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(decoded(crlf), "");
    EXPECT_EQ(encoded(read), t);
}

// A flight of ten minutes at full speed (some 26 million steps a second
// here) with a thousand keys.
TEST(Flights, ATenMinuteFlightOfAThousandKeysTakesUnderTenKilobytes)
{
    start(made, 20, 65535, 0);
    // Most lines take 9 bytes: six hexadecimal digits, a space, the key and the line end. Steps
    // from 16777216 on need a seventh digit, and the space key takes four characters, which brings
    // the whole to about 9800 bytes.
    for (int i = 0; i < 1000; i++)
        ASSERT_TRUE(flightaddkey(made, 16000000 + i * 1000, "46825 "[i % 6]));
    made.endsteps = 16000000;
    std::string t = encoded(made);
    EXPECT_LT(t.size(), 10240u);
    EXPECT_EQ(decoded(t), "");
}

TEST(Flights, AFullFlightTakesNoMore)
{
    start(made, 5, 1, 0);
    // Key 0x80 is escaped to four characters, and the large step counts make long numbers. The
    // division rounds down, so the keys together take no more than 2^59 steps.
    for (long i = 0; i < flightmostkeys; i++)
        ASSERT_TRUE(flightaddkey(made, (1LL << 59) / flightmostkeys, 0x80));
    EXPECT_FALSE(flightaddkey(made, 1, '6'));
    // Each byte of these lines grows to four characters, 636 for a line. No load key goes before
    // them, as the text is measured here and not decoded.
    for (int i = 0; i < 2 * flightmostloads; i++)
        ASSERT_TRUE(flightaddline(made, 159, std::string(159, '\x01').c_str()));
    EXPECT_FALSE(flightaddline(made, 0, ""));
    EXPECT_FALSE(flightaddfield(made, nullptr, -1, "why"));
    made.endsteps = (1LL << 59) - 1;
    // The shared buffer has exactly flighttextmost bytes, so the fullest flight has to fit in
    // that.
    long length = encodeflight(made, text);
    EXPECT_LE(length, flighttextmost);
}

// With 200000 keys the text is 800051 bytes, below the size limit, so the key count is what gets
// refused; with 2000000 the size is refused first.
std::string keys(long count)
{
    std::string t = head;
    for (long i = 0; i < count; i++)
        t += "1 6\n";
    return t + "end 0\n";
}

TEST(Flights, ABadFlightGetsOneLineThatSaysWhy)
{
    const std::string good = head + "64 6\n0 L\ntyped f\nfield 6 " + "4f358bb7" + " 2c01c8000000\nend 10\n";
    ASSERT_EQ(decoded(good), "");
    std::string damaged = good;
    // Turns the byte c8 into d8, which is still good hexadecimal of the same length, so the check
    // sum alone can tell.
    damaged[damaged.find("c8000000")] = 'd';
    struct {
        const char *what;
        std::string text;
        // The beginning of the expected reason; several cases give just the line number and the
        // first words.
        const char *why;
    } cases[] = {
        {"empty", "", "it is no flight"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00", 11), "it is no flight"},
        {"a field file", std::string("\x2c\x01\xc8\x00\x00\x00", 6), "it is no flight"},
        {"a future version", "swingby-flight 3\nplanets 7\n",
         "it is a flight of version 3; this program plays versions 1 to 2"},
        {"a wrong version", "swingby-flight 0\n", "its version is none this program knows"},
        {"a version of words", "swingby-flight one\n", "its version is none this program knows"},
        {"no header", "swingby-flight 1\n64 6\nend 0\n", "line 2: a planet count"},
        {"planets 0", "swingby-flight 1\nplanets 0\nseed 1\nspeed 0\nend 0\n", "line 2: a planet count"},
        {"planets 21", "swingby-flight 1\nplanets 21\nseed 1\nspeed 0\nend 0\n", "line 2: a planet count"},
        {"a seed past 16 bits", "swingby-flight 1\nplanets 5\nseed 65536\nspeed 0\nend 0\n", "line 3: a seed"},
        {"a negative speed", "swingby-flight 1\nplanets 5\nseed 1\nspeed -1\nend 0\n", "line 4: a speed"},
        {"cut short", head + "64 6\n3e8 ", "it is cut short after line 5"},
        {"cut short at a line end", head + "64 6\n", "it is cut short: no end line after line 5"},
        {"cut inside a field", good.substr(0, good.find("c8000000")), "it is cut short after line 7"},
        {"steps out of order", head + "64 6\n-5 6\nend 0\n", "line 6: steps out of order"},
        {"a key count in the millions", keys(200000), "it holds more than 100000 keys"},
        {"larger than any flight", keys(2000000),
         "it is 8000051 bytes long, more than any flight (3916064 at most)"},
        // A CR is a line end's only before its LF.
        {"a CR inside a line", head + "64\r 6\nend 0\n", "line 5: no record of a flight"},
        {"a CR alone at the end", head + "end 0\r", "it is cut short after line 4"},
        {"a CR after a line's CR", head + "end 0\r\r\n", "line 5: the end needs the steps"},
        {"a damaged field", damaged, "line 8: the field in it is damaged (its check sum does not match)"},
        {"a field too long", head + "0 L\ntyped f\nfield 127 00000000 " + std::string(254, '0') + "\nend 0\n",
         "line 7: the field in it is damaged (its length"},
        {"a field of no hex", head + "0 L\ntyped f\nfield 1 00000000 zz\nend 0\n",
         "line 7: the field in it is damaged (a byte"},
        {"a field with no name typed", head + "64 6\nfield 0 00000000\nend 0\n", "line 6: a field read without"},
        {"a field at the start with no name", head + "field 0 00000000\n64 6\nend 0\n",
         "line 5: a field read without"},
        {"a line with no key", head + "typed f\nend 0\n", "line 5: a typed line without the key"},
        {"a line too long", head + "0 L\ntyped " + std::string(160, 'a') + "\nend 0\n", "line 6: the typed line"},
        {"a raw space in a line", head + "0 L\ntyped a b\nend 0\n", "line 6: the typed line"},
        {"a key of two bytes", head + "64 66\nend 0\n", "line 5: no record of a flight"},
        {"an unknown record", head + "warp 9\nend 0\n", "line 5: no record of a flight"},
        {"a step count past 64 bits", head + "9c40c41a01261d240 9\nend 0\n", "line 5: no record of a flight"},
        {"more steps than a run takes", head + "fffffffffffffff 6\n1 6\nend 0\n", "line 6: more steps"},
        {"no steps at the end", head + "end\n", "line 5: the end needs the steps"},
        {"more after the end", head + "end 0\n1 6\n", "line 5: more after the end line"},
        {"a nul byte", head + std::string("1 \0\nend 0\n", 10), "line 5: no record of a flight"},
    };
    // Searching backwards from position 0 can match at the very start alone. An accepted flight
    // decodes to an empty string, which matches none of these reasons and so fails too.
    for (const auto &c : cases)
        EXPECT_EQ(decoded(c.text).rfind(c.why, 0), 0u) << c.what << ": " << decoded(c.text);
    for (const auto &c : cases)
        EXPECT_EQ(decoded(c.text).find('\n'), std::string::npos) << c.what;
}

} // namespace
