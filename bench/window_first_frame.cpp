// The time from a program's exec to the first frame its window shows with
// anything on it (a pixel that is not black), as a person at the screen
// sees it: the X server's copy of the window, read through shared memory.
//   window_first_frame PROGRAM [ARGS...]
// Prints "mapped MS" and "first-frame MS" (from exec, in milliseconds),
// then ends the program (SIGTERM) and waits for it. For a display with no
// window manager (the program's window is a child of the root).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>

namespace {

double now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

constexpr double kGiveUpMs = 10000;

// The first top-level window mapped after the start.
Window wait_for_map(Display* display, double give_up) {
    while (now_ms() < give_up) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) return event.xmap.window;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 5);
    }
    return 0;
}

bool shows_something(const XImage* image) {
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<long>(y) * image->bytes_per_line);
        for (int x = 0; x < image->width; ++x) {
            if ((row[x] & 0xFFFFFF) != 0) return true;
        }
    }
    return false;
}

// Polls the window's pixels until one is not black; the time it was seen.
double wait_for_picture(Display* display, Window window, double give_up) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.depth < 24) return -1;
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
    if (!image) return -1;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    double seen = -1;
    while (now_ms() < give_up) {
        if (XShmGetImage(display, window, image, 0, 0, AllPlanes) && shows_something(image)) {
            seen = now_ms();
            break;
        }
        usleep(300);
    }
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_first_frame PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "window_first_frame: no display with shared memory\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double started = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    const double give_up = started + kGiveUpMs;
    const Window window = wait_for_map(display, give_up);
    const double mapped = now_ms();
    const double picture = window ? wait_for_picture(display, window, give_up) : -1;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (picture < 0) {
        std::fprintf(stderr, "window_first_frame: no picture within %.0f s\n", kGiveUpMs / 1000);
        return 1;
    }
    std::printf("mapped %.1f\nfirst-frame %.1f\n", mapped - started, picture - started);
    return 0;
}
