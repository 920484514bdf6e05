// The screen as a palette PNG: 640 x 480, the 16 EGA colours in index order,
// each pixel its colour index, so a picture can be compared byte for byte.
// It is written as a save is, beside the path and renamed into place, so a
// full disk keeps the older picture.

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../display/backend.h"
#include "files.h"
#include "screenshot.h"

// libpng's messages would only repeat the reason the caller gives.
static void quietfailure(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

static void quietwarning(png_structp, png_const_charp) {}

bool writescreenshot(const char *path, char *why, int whysize, bool durable)
{
    tempfile t;
    if (!opentemp(path, t, why, whysize))
        return false;
    t.durable = durable;
    // A descriptor of its own for the stream, so that t.fd stays open for
    // committemp, which gives an unnamed file its name through it.
    int own = dup(t.fd);
    FILE *file = own < 0 ? nullptr : fdopen(own, "wb");
    if (file == nullptr) {
        int error = errno;
        if (own >= 0)
            close(own);
        return committemp(t, path, error, why, whysize);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietfailure, quietwarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return committemp(t, path, ENOMEM, why, whysize);
    }
    // libpng's own writes fail through here, with errno from the write.
    if (setjmp(png_jmpbuf(png))) {
        int error = errno == 0 ? EIO : errno;
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return committemp(t, path, error, why, whysize);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screenwidth, screenheight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; i++) {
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
    int error = 0;
    if (std::fflush(file) != 0)
        error = errno == 0 ? EIO : errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    return committemp(t, path, error, why, whysize);
}
