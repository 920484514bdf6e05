// How long the window takes to show its first picture: starts the program
// and watches the X server until a window of it is mapped and holds a pixel
// that is not black (a planet).  Prints the milliseconds from the start.
// Each look reads the window through shared memory: read down the socket,
// a window at scale 2 is 4.9 MB a look, which holds the program's own
// picture back behind it, the more the larger the window.
//   firstpicture PROGRAM [ARGUMENTS...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The window's picture, through shared memory where the server offers it,
// so that a look neither sends megabytes down the socket nor holds the
// server back from the program's own picture for long.
struct picture {
    XImage *image = nullptr;
    XShmSegmentInfo segment = {};
};

bool look(Display *display, Window window, const XWindowAttributes &a, picture &p)
{
    if (p.image != nullptr && (p.image->width != a.width || p.image->height != a.height)) {
        XShmDetach(display, &p.segment);
        XDestroyImage(p.image);
        shmdt(p.segment.shmaddr);
        p.image = nullptr;
    }
    if (p.image == nullptr) {
        p.image = XShmCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &p.segment,
                                  static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
        if (p.image == nullptr)
            return false;
        p.segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(p.image->bytes_per_line) * p.image->height, IPC_CREAT | 0600);
        p.segment.shmaddr = p.image->data = static_cast<char *>(shmat(p.segment.shmid, nullptr, 0));
        p.segment.readOnly = False;
        XShmAttach(display, &p.segment);
        XSync(display, False);
        shmctl(p.segment.shmid, IPC_RMID, nullptr);
    }
    return XShmGetImage(display, window, p.image, 0, 0, AllPlanes) != 0;
}

// Looks at every second pixel of the picture in each direction: at a
// larger scale the same pixels of the screen, so that a look costs no more
// at scale 2 than at scale 1.
bool drawn(Display *display, Window window, picture &p)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(display, window, &a) == 0 || a.map_state != IsViewable)
        return false;
    if (!look(display, window, a, p))
        return false;
    int scale = a.width / 640 < a.height / 480 ? a.width / 640 : a.height / 480;
    int step = 2 * (scale < 1 ? 1 : scale);
    for (int y = 0; y < a.height; y += step)
        for (int x = 0; x < a.width; x += step)
            if ((XGetPixel(p.image, x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: firstpicture PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "firstpicture: no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    Window mapped = 0;
    picture seen;
    double ms = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify)
                mapped = e.xmap.window;
        }
        if (mapped != 0 && drawn(display, mapped, seen)) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (ms < 0) {
        std::fprintf(stderr, "firstpicture: no picture within 10 s\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
