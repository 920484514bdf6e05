// The screen as a palette PNG: 640 x 480, the 16 EGA colours in index order,
// each pixel its colour index, so a picture can be compared byte for byte.

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backend.h"

// On failure the result is false and why holds the reason. The open empties a file already at
// path, and a write that fails partway leaves what was written there.
bool writescreenshot(const char *path, char *why, int whysize)
{
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::snprintf(why, whysize, "%s", std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // One test covers both allocations, as info stays null when png is null.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::snprintf(why, whysize, "out of memory");
        return false;
    }
    // libpng reports an error by jumping back here, so this comes before the first call that can
    // write; png, info and file do not change after it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::snprintf(why, whysize, "the PNG could not be written");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screenwidth, screenheight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; i++) {
        // The casts keep the low 8 bits: 0xAA5500 gives 0xAA, 0x55, 0x00.
        colours[i].red = static_cast<png_byte>(egapalette[i] >> 16);
        colours[i].green = static_cast<png_byte>(egapalette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(egapalette[i]);
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < screenheight; y++)
        png_write_row(png, screen[y]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(file) != 0) {
        std::snprintf(why, whysize, "%s", std::strerror(errno));
        return false;
    }
    return true;
}
