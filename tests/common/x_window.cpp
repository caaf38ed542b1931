// What the window tests need of X beyond xdotool: closing a window as a
// window manager's close button does, and a fingerprint of a part of a
// window's picture, to wait until the program has drawn something.
//   x_window close WINDOW
//   x_window hash WINDOW X Y W H     (window pixels; prints a number)
//   x_window pixel WINDOW X Y        (prints the colour as RRGGBB)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

// A whole number of the command line; a bad one stops the tool.
int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "x_window: bad number \"%s\"\n", text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

int hash_area(Display* display, Window window, int x, int y, unsigned w, unsigned h) {
    XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return 1;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixel values
    for (unsigned row = 0; row < h; ++row) {
        for (unsigned column = 0; column < w; ++column) {
            hash = (hash ^ XGetPixel(image, static_cast<int>(column), static_cast<int>(row))) * 1099511628211ull;
        }
    }
    XDestroyImage(image);
    std::printf("%llu\n", static_cast<unsigned long long>(hash));
    return 0;
}

int print_pixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 1;
    std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool hash = argc == 7 && std::strcmp(argv[1], "hash") == 0;
    const bool pixel = argc == 5 && std::strcmp(argv[1], "pixel") == 0;
    if (!close && !hash && !pixel) {
        std::fprintf(stderr,
                     "usage: x_window close WINDOW | x_window hash WINDOW X Y W H | x_window pixel WINDOW X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window: no display\n");
        return 1;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    const int status = close ? close_window(display, window)
                       : pixel
                           ? print_pixel(display, window, number(argv[3]), number(argv[4]))
                           : hash_area(display, window, number(argv[3]), number(argv[4]),
                                       static_cast<unsigned>(number(argv[5])), static_cast<unsigned>(number(argv[6])));
    XCloseDisplay(display);
    return status;
}
