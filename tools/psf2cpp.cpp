// Build tool: turns a gzip-compressed PSF1 console font with a Unicode table
// into a C++ array of 256 glyphs of 8 x 16 pixels, indexed by Latin-1 code.
//
//   psf2cpp FONT.psf.gz OUTPUT.cpp

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

static int fail(const char *what, const char *path)
{
    std::fprintf(stderr, "psf2cpp: %s: %s\n", path, what);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: psf2cpp FONT.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    gzFile in = gzopen(argv[1], "rb");
    if (in == nullptr)
        return fail("cannot open", argv[1]);
    std::vector<unsigned char> data;
    unsigned char chunk[4096];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    gzclose(in);

    // PSF1: magic 36 04, mode, bytes per glyph; mode bit 0 means 512 glyphs,
    // bit 1 a Unicode table after the glyphs.
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04)
        return fail("not a PSF1 font", argv[1]);
    int mode = data[2];
    int height = data[3];
    int glyphs = (mode & 1) ? 512 : 256;
    size_t tableat = 4 + static_cast<size_t>(glyphs) * height;
    if (height != 16 || !(mode & 2) || data.size() < tableat)
        return fail("not an 8x16 font with a Unicode table", argv[1]);

    int glyphof[256];
    for (int &g : glyphof)
        g = -1;
    size_t at = tableat;
    for (int g = 0; g < glyphs && at + 1 < data.size(); g++) {
        bool insequence = false;
        for (;;) {
            if (at + 1 >= data.size())
                return fail("Unicode table cut short", argv[1]);
            unsigned u = data[at] | (data[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF)
                break;
            if (u == 0xFFFE) {
                insequence = true; // combining sequences follow: not single characters
                continue;
            }
            if (!insequence && u < 256 && glyphof[u] < 0)
                glyphof[u] = g;
        }
    }

    FILE *out = std::fopen(argv[2], "w");
    if (out == nullptr)
        return fail("cannot create", argv[2]);
    std::fprintf(out, "// Generated at build time from %s; do not edit.\n", argv[1]);
    std::fprintf(out, "#include \"font.h\"\n\nconst uint8_t consolefont[256][16] = {\n");
    for (int c = 0; c < 256; c++) {
        std::fprintf(out, "    {");
        for (int row = 0; row < 16; row++) {
            int bits = glyphof[c] < 0 ? 0 : data[4 + static_cast<size_t>(glyphof[c]) * 16 + row];
            std::fprintf(out, "0x%02x%s", bits, row < 15 ? ", " : "");
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0)
        return fail("cannot write", argv[2]);
    return 0;
}
