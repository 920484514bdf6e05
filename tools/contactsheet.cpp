// Build tool: the gallery's contact sheet for the README.  Each of the
// program's 640 x 480 palette screenshots becomes a 320 x 240 thumbnail
// (each pixel the brightest of its 2 x 2, so that one-pixel trails stay),
// labelled with its name in the console font, three to a row.
//
//   contactsheet OUTPUT.png NAME=SCREENSHOT.png ...

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "font.h"

static int fail(const char *what, const char *name = "")
{
    std::fprintf(stderr, "contactsheet: %s%s\n", what, name);
    return 1;
}

static unsigned brightness(const png_byte *p)
{
    return p[0] * 3u + p[1] * 6u + p[2];
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("usage: contactsheet OUTPUT.png NAME=SCREENSHOT.png ...");
    const int tw = 320, th = 240, gap = 8, columns = 3;
    const int count = argc - 2, rows = (count + columns - 1) / columns;
    const int width = columns * tw + (columns + 1) * gap, height = rows * th + (rows + 1) * gap;
    std::vector<png_byte> sheet(static_cast<size_t>(width) * height * 3, 0x55); // EGA dark grey
    for (int i = 0; i < count; i++) {
        const char *arg = argv[i + 2];
        const char *equals = std::strchr(arg, '=');
        if (equals == nullptr)
            return fail("not NAME=SCREENSHOT.png: ", arg);
        std::string name(arg, equals);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_file(&image, equals + 1) == 0 || image.width != 640 || image.height != 480)
            return fail("not a 640 x 480 picture: ", equals + 1);
        image.format = PNG_FORMAT_RGB;
        std::vector<png_byte> shot(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, shot.data(), 0, nullptr) == 0)
            return fail("cannot read ", equals + 1);
        int left = gap + (i % columns) * (tw + gap), top = gap + (i / columns) * (th + gap);
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                const png_byte *best = &shot[((2 * y) * 640 + 2 * x) * 3];
                for (int d = 1; d < 4; d++) {
                    const png_byte *p = &shot[((2 * y + d / 2) * 640 + 2 * x + d % 2) * 3];
                    if (brightness(p) > brightness(best))
                        best = p;
                }
                std::memcpy(&sheet[((top + y) * static_cast<size_t>(width) + left + x) * 3], best, 3);
            }
        // The name at the bottom left, in EGA light grey.
        for (size_t c = 0; c < name.size() && c < tw / 8 - 1; c++)
            for (int gy = 0; gy < 16; gy++)
                for (int gx = 0; gx < 8; gx++)
                    if (consolefont[static_cast<unsigned char>(name[c])][gy] & (0x80 >> gx))
                        std::memset(
                            &sheet[((top + th - 20 + gy) * static_cast<size_t>(width) + left + 4 + c * 8 + gx) *
                                   3],
                            0xAA, 3);
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = width;
    out.height = height;
    out.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&out, argv[1], 0, sheet.data(), 0, nullptr) == 0)
        return fail("cannot write ", argv[1]);
    return 0;
}
