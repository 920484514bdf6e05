// Compares two of the program's screenshots for the shell tests.
//
//   picturecheck covers FIELD.png SHOT.png
//
// succeeds when at least 90% of the lit pixels of FIELD have the same
// colour in SHOT: the planets of a field drawn alone still stand in a
// picture taken later, when few trail pixels have covered them.

#include <cstdio>
#include <cstring>
#include <vector>

#include "support.h"

int main(int argc, char **argv)
{
    if (argc != 4 || std::strcmp(argv[1], "covers") != 0) {
        std::fprintf(stderr, "usage: picturecheck covers FIELD.png SHOT.png\n");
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
