/*
 * Checks that toword truncates toward zero and ceilword rounds up, each then keeping the low 16
 * bits as a signed word, so out-of-range values wrap instead of saturating; infinities and NaN
 * give 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/word.h"

TEST(Word, TruncatesAndKeepsTheLowSixteenBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double v;
        int truncated, ceiled;
    } cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {100.2, 100, 101},
        {100.0, 100, 100},
        {-0.5, 0, 0},
        {-1.5, -1, -1},
        {32767.0, 32767, 32767},
        {32767.5, 32767, -32768},
        {32768.0, -32768, -32768},
        {-32768.0, -32768, -32768},
        {-32769.0, 32767, 32767},
        {65536.0, 0, 0},
        {65636.3, 100, 101},
        {-65636.3, -100, -100},
        {2147483647.5, -1, 0}, // beyond int32 on the way up
        {-2147483648.5, 0, 0}, // and on the way down
        {4294967396.0, 100, 100},
        {1e20, 0, 0},  // a multiple of 2^20
        {1e300, 0, 0}, // a multiple of 65536
        {-1e300, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {std::nan(""), 0, 0},
    };
    // Both functions run on each value, as rounding can decide the wrap: 32767.5 truncates to
    // 32767, but its ceiling 32768 wraps to -32768.
    for (const auto &c : cases) {
        EXPECT_EQ(toword(c.v), c.truncated) << "toword(" << c.v << ")";
        EXPECT_EQ(ceilword(c.v), c.ceiled) << "ceilword(" << c.v << ")";
    }
}

TEST(Word, HugeValuesKeepTheirExactLowBits)
{
    // 2^40 + 2^15 + 7 is exact in a double; its low 16 bits are 0x8007.
    double v = 1099511627776.0 + 32768.0 + 7.0;
    // 0x8007 is 32775, and less 65536 that is -32761; negating v flips the sign. The half is exact
    // at this size too, so the ceiling of v - 0.5 is v again.
    EXPECT_EQ(toword(v), static_cast<int16_t>(-32761));
    EXPECT_EQ(toword(-v), static_cast<int16_t>(32761));
    EXPECT_EQ(ceilword(v - 0.5), static_cast<int16_t>(-32761));
}
