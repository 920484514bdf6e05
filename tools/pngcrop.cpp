// Build tool: cuts a rectangle out of one of the program's palette PNG
// screenshots, keeping its palette.
//
//   pngcrop INPUT.png X Y WIDTH HEIGHT OUTPUT.png

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Decodes the whole input picture into one byte buffer, then encodes only the rows and columns of
// the rectangle. Pixels stay palette indices throughout, so no colour is converted and the input's
// palette goes out with them. Each failure prints one line to stderr and ends with exit status 1.
static int fail(const char *what)
{
    std::fprintf(stderr, "pngcrop: %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 7)
        return fail("usage: pngcrop INPUT.png X Y WIDTH HEIGHT OUTPUT.png");
    int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    int w = std::atoi(argv[4]), h = std::atoi(argv[5]);

    FILE *in = std::fopen(argv[1], "rb");
    if (in == nullptr)
        return fail("cannot open the input");
    png_structp rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop rinfo = png_create_info_struct(rd);
    // libpng reports errors by jumping back here, so this must come before the reading calls
    // below.
    if (setjmp(png_jmpbuf(rd)))
        return fail("cannot read the input");
    png_init_io(rd, in);
    png_read_info(rd, rinfo);
    int width = static_cast<int>(png_get_image_width(rd, rinfo));
    int height = static_cast<int>(png_get_image_height(rd, rinfo));
    png_colorp palette = nullptr;
    int colours = 0;
    // At 8 bits an index fills exactly one byte, which the buffer size and the column offset below
    // rely on.
    if (png_get_color_type(rd, rinfo) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(rd, rinfo) != 8 ||
        png_get_PLTE(rd, rinfo, &palette, &colours) == 0)
        return fail("the input is no 8-bit palette PNG");
    // The far edges may touch the border: in a picture 640 wide, X 600 takes WIDTH 40 but not 41.
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > width || y0 + h > height)
        return fail("the rectangle is not inside the picture");
    std::vector<png_byte> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++)
        png_read_row(rd, pixels.data() + static_cast<size_t>(y) * width, nullptr);
    std::fclose(in);

    FILE *out = std::fopen(argv[6], "wb");
    if (out == nullptr)
        return fail("cannot create the output");
    png_structp wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop winfo = png_create_info_struct(wr);
    if (setjmp(png_jmpbuf(wr)))
        return fail("cannot write the output");
    png_init_io(wr, out);
    png_set_IHDR(wr, winfo, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette still belongs to the read structures, so they must outlive this call.
    png_set_PLTE(wr, winfo, palette, colours);
    png_write_info(wr, winfo);
    // With width 640, X 10 and Y 2, the first row starts at byte 2 * 640 + 10 = 1290.
    for (int y = 0; y < h; y++)
        png_write_row(wr, pixels.data() + static_cast<size_t>(y0 + y) * width + x0);
    png_write_end(wr, winfo);
    png_destroy_write_struct(&wr, &winfo);
    png_destroy_read_struct(&rd, &rinfo, nullptr);
    // Closing flushes buffered data, so a full disk may only show up here.
    if (std::fclose(out) != 0)
        return fail("cannot write the output");
    return 0;
}
