// How long a key takes to show on the window: presses a steering key
// through XTest at random moments and watches the window's pixels until
// they change.  For a run of an empty field (a negative planet count), where
// the probe rests and only its one pixel changes colour, so any larger
// change is the key's.
//   keylatency WINDOW-ID [PRESSES]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using clock = std::chrono::steady_clock;

Display *display;
Window window;

// The window's pixels, or only its column x: a whole window takes the
// server milliseconds to send, time in which it cannot draw the program's
// frames.
std::vector<unsigned char> grab(int x = -1)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    XImage *image =
        XGetImage(display, window, x < 0 ? 0 : x, 0, x < 0 ? a.width : 1, a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<unsigned char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

long changedpixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (size_t i = 0; i + 4 <= a.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

void press(const char *key)
{
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: keylatency WINDOW-ID [PRESSES]\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "keylatency: no X display\n");
        return 1;
    }
    window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    int presses = argc > 2 ? std::atoi(argv[2]) : 40;
    std::mt19937 random(12345);
    // The probe's column: where the first press draws the most.
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    std::vector<unsigned char> still = grab();
    press("8");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<unsigned char> moved = grab();
    int column = 0;
    long most = 0;
    for (int x = 0; x < a.width; x++) {
        long n = 0;
        for (int y = 0; y < a.height; y++)
            n += std::memcmp(&still[(y * a.width + x) * 4], &moved[(y * a.width + x) * 4], 4) != 0;
        if (n > most) {
            most = n;
            column = x;
        }
    }
    std::vector<double> took;
    for (int i = 0; i < presses; i++) {
        press("5"); // at rest again
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 200));
        std::vector<unsigned char> before = grab(column);
        auto start = clock::now();
        press("8"); // up: a line of trail at once

        for (;;) {
            double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
            if (ms > 1000) {
                std::fprintf(stderr, "keylatency: no change within a second\n");
                return 1;
            }
            // The server reads the window when the request comes in; the
            // long part of a grab is sending the pixels back.
            if (changedpixels(before, grab(column)) > 4) {
                took.push_back(ms);
                break;
            }
        }
    }
    std::sort(took.begin(), took.end());
    std::printf("key to changed window: median %.1f ms, worst %.1f ms, best %.1f ms over %d presses\n",
                took[took.size() / 2], took.back(), took.front(), presses);
    XCloseDisplay(display);
    return 0;
}
