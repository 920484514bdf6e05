// The icons: every size is there, every size is the same picture, and the
// window carries the 64 px one.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern const unsigned int windowicon[64][64];

namespace {

struct image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool readicon(const std::string &name, image &out)
{
    std::string path = std::string(SWINGBY_SOURCE_DIR) + "/data/icons/" + name;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return false;
    png.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// The picture on a mid-grey desktop, averaged down to 8 x 8 (each output
// pixel the mean of 16 x 16 samples over its area), so that sizes compare.
std::vector<double> thumbnail(const image &icon)
{
    const int n = 8, k = 16;
    std::vector<double> out(n * n * 3, 0.0);
    for (int y = 0; y < n * k; y++)
        for (int x = 0; x < n * k; x++) {
            int sx = (2 * x + 1) * icon.width / (2 * n * k);
            int sy = (2 * y + 1) * icon.height / (2 * n * k);
            const uint8_t *p = &icon.rgba[(static_cast<size_t>(sy) * icon.width + sx) * 4];
            double alpha = p[3] / 255.0;
            for (int c = 0; c < 3; c++)
                out[((y / k) * n + x / k) * 3 + c] += (p[c] * alpha + 128 * (1 - alpha)) / (k * k);
        }
    return out;
}

// How alike two thumbnails are: the correlation of their brightness, 1 for
// the same picture, near 0 for unrelated ones.  A thicker trail or larger
// planets, as the small sizes have, change the brightness but hardly the
// shape.
double likeness(const std::vector<double> &a, const std::vector<double> &b)
{
    size_t n = a.size() / 3;
    std::vector<double> la(n), lb(n);
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; i++) {
        la[i] = a[i * 3] + a[i * 3 + 1] + a[i * 3 + 2];
        lb[i] = b[i * 3] + b[i * 3 + 1] + b[i * 3 + 2];
        ma += la[i] / n;
        mb += lb[i] / n;
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; i++) {
        ab += (la[i] - ma) * (lb[i] - mb);
        aa += (la[i] - ma) * (la[i] - ma);
        bb += (lb[i] - mb) * (lb[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The small sizes, drawn apart with a thicker trail and larger planets,
// come to 0.77; a different picture (the field file's icon against the
// program's, or the program's turned upside down) stays below 0.45.
const double samepicture = 0.65, otherpicture = 0.5;

// Each size of the icon named prefix-SIZE.png is as large as its name says
// and, scaled down, the same picture as the 64 px one.
void expecteverysize(const std::string &prefix, std::initializer_list<int> sizes)
{
    image reference;
    ASSERT_TRUE(readicon(prefix + "-64.png", reference));
    std::vector<double> expected = thumbnail(reference);
    for (int size : sizes) {
        SCOPED_TRACE(size);
        image icon;
        ASSERT_TRUE(readicon(prefix + "-" + std::to_string(size) + ".png", icon));
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        EXPECT_GT(likeness(thumbnail(icon), expected), samepicture);
    }
}

} // namespace

TEST(Icons, EverySizeIsTheSamePicture)
{
    expecteverysize("swingby", {16, 22, 24, 32, 48, 64, 128, 256});
    image reference;
    ASSERT_TRUE(readicon("swingby-64.png", reference));
    std::vector<double> expected = thumbnail(reference);
    // The measure does tell pictures apart: the field file's icon is not
    // the program's, nor is the program's turned upside down.
    image other;
    ASSERT_TRUE(readicon("application-x-swingby-field-64.png", other));
    EXPECT_LT(likeness(thumbnail(other), expected), otherpicture);
    image flipped = reference;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64 * 4; x++)
            flipped.rgba[y * 64 * 4 + x] = reference.rgba[(63 - y) * 64 * 4 + x];
    EXPECT_LT(likeness(thumbnail(flipped), expected), otherpicture);
}

TEST(Icons, EachSizeLandsOnWholePixelsWithARimForDarkPanels)
{
    // Across the middle of each icon, from each of its four sides: the
    // first pixel that is not empty is wholly the rim's colour (an edge
    // between two pixels would show as a half-transparent rim, and a dark
    // panel would swallow an outline without one), and the one inside it
    // is wholly the rim or wholly what the rim holds (the film's frame is black) (a rim drawn for
    // another grid blends the two there).
    struct family {
        const char *prefix;
        uint32_t rim;
        std::vector<uint32_t> inside;
        std::vector<int> sizes;
    };
    const family families[] = {
        {"swingby", 0x8A8A8A, {0x000000}, {16, 22, 24, 32, 48, 64, 128, 256}},
        {"application-x-swingby-field", 0x888A85, {0xEEEEEC}, {16, 24, 32, 48, 64, 128}},
        {"application-x-swingby-flight", 0x888A85, {0x2E3436, 0x000000}, {16, 24, 32, 48, 64, 128}},
    };
    for (const family &f : families)
        for (int size : f.sizes) {
            std::string name = f.prefix + ("-" + std::to_string(size)) + ".png";
            SCOPED_TRACE(name);
            image icon;
            ASSERT_TRUE(readicon(name, icon));
            ASSERT_EQ(icon.width, size);
            auto colour = [&](int x, int y) {
                const uint8_t *p = &icon.rgba[(static_cast<size_t>(y) * size + x) * 4];
                return p[3] != 255 ? 0xFF000000u | p[3] : static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
            };
            auto empty = [&](int x, int y) { return icon.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0; };
            const int mid = size / 2;
            // Each side: where a walk across the middle starts and its step.
            const int walks[4][4] = {
                {0, mid, 1, 0}, {size - 1, mid, -1, 0}, {mid, 0, 0, 1}, {mid, size - 1, 0, -1}};
            for (const auto &w : walks) {
                int x = w[0], y = w[1];
                for (int i = 0; i < mid && empty(x, y); i++) {
                    x += w[2];
                    y += w[3];
                }
                SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
                EXPECT_EQ(colour(x, y), f.rim);
                uint32_t in = colour(x + w[2], y + w[3]);
                EXPECT_TRUE(in == f.rim || std::count(f.inside.begin(), f.inside.end(), in) > 0) << std::hex << in;
            }
        }
}

TEST(Icons, TheFileTypesHaveEverySizeAndAPictureEach)
{
    expecteverysize("application-x-swingby-field", {16, 24, 32, 48, 64, 128});
    expecteverysize("application-x-swingby-flight", {16, 24, 32, 48, 64, 128});
    image field, flight;
    ASSERT_TRUE(readicon("application-x-swingby-field-64.png", field));
    ASSERT_TRUE(readicon("application-x-swingby-flight-64.png", flight));
    EXPECT_LT(likeness(thumbnail(flight), thumbnail(field)), otherpicture) << "the flight's icon is its own";
}

TEST(Icons, TheWindowCarriesTheSixtyFourPixelOne)
{
    image icon;
    ASSERT_TRUE(readicon("swingby-64.png", icon));
    ASSERT_EQ(icon.width, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const uint8_t *p = &icon.rgba[(y * 64 + x) * 4];
            uint32_t argb = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
            ASSERT_EQ(windowicon[y][x], argb) << "at " << x << ", " << y;
        }
}
