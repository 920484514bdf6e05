// Compares the program's pictures for the shell and browser tests.
//
//   picturecheck covers FIELD.png SHOT.png
//
// succeeds when at least 90% of the lit pixels of FIELD have the same
// colour in SHOT: the planets of a field drawn alone still stand in a
// picture taken later, when few trail pixels have covered them.
//
//   picturecheck same SHOT.png CANVAS.rgba
//
// succeeds when the raw R, G, B, A bytes of a 640 x 480 canvas show every
// pixel of SHOT in its palette colour.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"

static int same(const char *shotpath, const char *canvaspath)
{
    std::vector<uint8_t> shot;
    std::vector<uint32_t> palette;
    if (!readpicture(shotpath, shot, palette)) {
        std::fprintf(stderr, "picturecheck: not a 640x480 palette PNG\n");
        return 1;
    }
    std::string rgba = readbytes(canvaspath);
    if (rgba.size() != shot.size() * 4) {
        std::fprintf(stderr, "picturecheck: the canvas has %zu bytes, not %zu\n", rgba.size(), shot.size() * 4);
        return 1;
    }
    long differ = 0;
    for (size_t i = 0; i < shot.size(); i++) {
        uint32_t c = palette[shot[i]];
        const unsigned char *p = reinterpret_cast<const unsigned char *>(rgba.data()) + 4 * i;
        uint32_t got = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        differ += got != c || p[3] != 255;
    }
    std::printf("%ld of %zu pixels differ\n", differ, shot.size());
    return differ == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "same") == 0)
        return same(argv[2], argv[3]);
    if (argc != 4 || std::strcmp(argv[1], "covers") != 0) {
        std::fprintf(stderr, "usage: picturecheck covers FIELD.png SHOT.png\n"
                             "       picturecheck same SHOT.png CANVAS.rgba\n");
        return 2;
    }
    std::vector<uint8_t> field, shot;
    std::vector<uint32_t> palette;
    if (!readpicture(argv[2], field, palette) || !readpicture(argv[3], shot, palette)) {
        std::fprintf(stderr, "picturecheck: not a 640x480 palette PNG\n");
        return 1;
    }
    long lit = 0, same = 0;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] != 0) {
            lit++;
            same += shot[i] == field[i];
        }
    }
    std::printf("%ld of %ld field pixels in place\n", same, lit);
    return lit > 0 && same * 10 >= lit * 9 ? 0 : 1;
}
