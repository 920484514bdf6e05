// What the X server shows of a window, for the real-window test:
//   xprobe icon WINDOW-ID   the size of its _NET_WM_ICON ("64x64"), or "none"
//   xprobe pointer          "hidden" when the pointer's image is blank

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int icon(Display *d, Window w)
{
    Atom property = XInternAtom(d, "_NET_WM_ICON", False);
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char *data = nullptr;
    // A length of 2 asks for two 32-bit items, the width and height that lead the icon data, and
    // leaves the pixels unread. A window without the property still gives Success, but with no
    // items, hence the second test.
    if (XGetWindowProperty(d, w, property, 0, 2, False, XA_CARDINAL, &type, &format, &items, &left, &data) !=
            Success ||
        items < 2) {
        std::printf("none\n");
    } else {
        // Xlib hands over 32-bit items as an array of long, even where long has 64 bits.
        const long *size = reinterpret_cast<const long *>(data);
        std::printf("%ldx%ld\n", size[0], size[1]);
    }
    if (data != nullptr)
        XFree(data);
    return 0;
}

static int pointer(Display *d)
{
    XFixesCursorImage *image = XFixesGetCursorImage(d);
    if (image == nullptr)
        return 1;
    bool blank = true;
    // Each pixel is ARGB with alpha in bits 24 to 31, so one pixel that is not fully transparent
    // makes the pointer shown.
    for (int i = 0; i < image->width * image->height; i++)
        if ((image->pixels[i] >> 24) != 0)
            blank = false;
    std::printf("%s\n", blank ? "hidden" : "shown");
    XFree(image);
    return 0;
}

int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "xprobe: no X display\n");
        return 1;
    }
    // 2 stays the exit status when the arguments match neither form.
    int status = 2;
    // Base 0 lets strtoul take the window id in decimal or as 0x hex.
    if (argc == 3 && std::strcmp(argv[1], "icon") == 0)
        status = icon(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    else if (argc == 2 && std::strcmp(argv[1], "pointer") == 0)
        status = pointer(d);
    else
        std::fprintf(stderr, "usage: xprobe icon WINDOW-ID | xprobe pointer\n");
    XCloseDisplay(d);
    return status;
}
