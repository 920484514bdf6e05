/*
 * Fills the shared screen array with a series of test pictures, encodes each as a PNG and checks
 * the result twice. The bytes are first taken apart by hand, with zlib for the checksums and the
 * pixel data, then written to a file and read back through readpicture. Both checks compare
 * against screen as it still stands, so nothing may draw between the encoding and the comparisons.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/backend.h"
#include "support.h"
#include "system/screenpng.h"

namespace {

// Each chunk's CRC and the IDAT's zlib stream, which must give the rows
// exactly, each behind a filter byte of 0.
void expectsound(const std::vector<uint8_t> &png, long length)
{
    ASSERT_GT(length, 8);
    ASSERT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::vector<std::string> types;
    std::vector<uint8_t> idat;
    long at = 8;
    while (at + 12 <= length) {
        // PNG numbers are big-endian. The first byte is widened before its shift because a byte of
        // 128 or more shifted by 24 would not fit an int.
        uint32_t n = (uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        const uint8_t *type = png.data() + at + 4;
        uint32_t stored = (uint32_t(type[4 + n]) << 24) | (type[5 + n] << 16) | (type[6 + n] << 8) | type[7 + n];
        // The CRC covers the four type bytes and the data but not the length field, hence 4 + n.
        EXPECT_EQ(crc32(0, type, 4 + n), stored) << std::string(type, type + 4);
        types.emplace_back(type, type + 4);
        if (types.back() == "IDAT")
            idat.insert(idat.end(), type + 4, type + 4 + n);
        // Length, type and CRC take 4 bytes each, so a chunk with n = 0 still moves on by 12.
        at += 12 + n;
    }
    EXPECT_EQ(at, length);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // The spare byte lets a stream that is one byte too long inflate, so that the size check below
    // catches it.
    std::vector<uint8_t> raw((screenwidth + 1) * screenheight + 1);
    uLongf got = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &got, idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(got, uLongf((screenwidth + 1) * screenheight));
    for (int y = 0; y < screenheight; y++) {
        ASSERT_EQ(raw[y * (screenwidth + 1)], 0) << "row " << y;
        for (int x = 0; x < screenwidth; x++)
            ASSERT_EQ(raw[y * (screenwidth + 1) + 1 + x], screen[y][x] & 15) << x << ", " << y;
    }
}

} // namespace

// Screens that a greedy matcher finds easy, hard and worst: each encodes to
// a PNG that zlib and libpng read back as the screen, in the EGA palette.
TEST(ScreenPng, EveryKindOfScreenReadsBackExactly)
{
    uint32_t noise = 12345;
    const std::vector<std::pair<const char *, std::function<int(int, int)>>> screens = {
        {"black", [](int, int) { return 0; }},
        {"white", [](int, int) { return 15; }},
        {"one pixel in each corner",
         [](int x, int y) {
             return (x == 0 || x == screenwidth - 1) && (y == 0 || y == screenheight - 1) ? 12 : 0;
         }},
        {"columns of every colour", [](int x, int) { return x % 16; }},
        {"rows of every colour", [](int, int y) { return y % 16; }},
        {"a diagonal", [](int x, int y) { return (x + y) % 17 == 0 ? 10 : 0; }},
        {"noise",
         [&noise](int, int) {
             // The state is captured by reference and carries on from pixel to pixel; the fixed
             // seed gives the same noise in each run.
             noise = noise * 1103515245u + 12345u;
             return static_cast<int>(noise >> 16) & 15;
         }},
        {"bytes above 15, shown as their low four bits", [](int x, int y) { return 16 * (x % 3) + y % 16; }},
    };
    std::vector<uint8_t> png(screenpngmost);
    for (const auto &[what, colour] : screens) {
        SCOPED_TRACE(what);
        for (int y = 0; y < screenheight; y++)
            for (int x = 0; x < screenwidth; x++)
                screen[y][x] = static_cast<uint8_t>(colour(x, y));
        long length = screenpng(png.data(), static_cast<long>(png.size()));
        ASSERT_GT(length, 0);
        // A failed ASSERT in there leaves only that function, so the checks below still run.
        expectsound(png, length);
        std::string path = freshdir("screenpng") + "/shot.png";
        writebytes(path, std::string(png.begin(), png.begin() + length));
        std::vector<uint8_t> pixels;
        std::vector<uint32_t> palette;
        ASSERT_TRUE(readpicture(path, pixels, palette));
        EXPECT_EQ(palette, std::vector<uint32_t>(egapalette, egapalette + 16));
        // Only the last screen must differ: at x = 1, y = 3 it holds 19, which reads back as 3.
        EXPECT_EQ(std::memcmp(pixels.data(), screen, sizeof screen) == 0, std::strncmp(what, "bytes", 5) != 0);
        // One byte short of its length, it is refused whole.
        EXPECT_EQ(screenpng(png.data(), length - 1), -1);
    }
}
