// How long a key takes to show on the window: presses a steering key
// through XTest at random moments and watches the window's pixels until
// they change.  For a run of an empty field (a negative planet count):
// there a probe at rest changes only its own pixel, so any other change in
// its column is the key's.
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

// Pixels of a column that differ, but for the probe's own at row skip.
long changedpixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int skip)
{
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (size_t i = 0; i + 4 <= a.size(); i += 4)
        n += static_cast<int>(i / 4) != skip && std::memcmp(&a[i], &b[i], 4) != 0;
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
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    std::vector<double> took;
    while (static_cast<int>(took.size()) < presses) {
        // A fresh start point on the screen, found by its pixel, the one
        // that changes colour at every step of a probe at rest.
        press("5");
        press("space");
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 200));
        std::vector<unsigned char> one = grab();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<unsigned char> two = grab();
        int column = -1, row = -1;
        for (size_t i = 0; i + 4 <= one.size() && i + 4 <= two.size() && column < 0; i += 4) {
            if (std::memcmp(&one[i], &two[i], 4) != 0) {
                column = static_cast<int>(i / 4 % static_cast<size_t>(a.width));
                row = static_cast<int>(i / 4 / static_cast<size_t>(a.width));
            }
        }
        if (column < 0)
            continue; // the same colour twice: try another point

        std::vector<unsigned char> before = grab(column);
        auto start = clock::now();
        press("8"); // up: a line of trail at once, in this column
        for (;;) {
            double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
            if (ms > 1000) {
                std::fprintf(stderr, "keylatency: no change within a second\n");
                return 1;
            }
            // The server reads the window when the request comes in; the
            // long part of a grab is sending the pixels back.
            if (changedpixels(before, grab(column), row) > 0) {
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
