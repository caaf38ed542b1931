// What the window tests need of X beyond xdotool: closing a window as a
// window manager's close button does, and a fingerprint of a part of a
// window's picture, to wait until the program has drawn something.
//   x_window close WINDOW
//   x_window hash WINDOW X Y W H     (window pixels; prints a number)
//   x_window pixel WINDOW X Y        (prints the colour as RRGGBB)
//   x_window shows WINDOW DUMP [X Y W H]
//     whether the window's picture is the screen dump's, pixel for pixel
//     (the middle of each screen pixel, the picture placed as the window
//     places it), leaving out the screen rectangle X Y W H (the pointer);
//     prints how many pixels differ (and where), status 0 when none does
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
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

// The 320 x 200 picture as the window shows it: 4:3, centred, at the
// largest whole zoom that fits (tests/common/window_lib.sh's to_window).
struct Placement {
    double x = 0, y = 0, w = 0, h = 0;
};

Placement picture_in(unsigned width, unsigned height) {
    double w = width, h = height;
    if (w * 3 > h * 4) {
        w = h * 4 / 3;
    } else {
        h = w * 3 / 4;
    }
    if (const int zoom = static_cast<int>(w / 320); zoom >= 1) {
        w = 320.0 * zoom;
        h = 240.0 * zoom;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int compare_with_dump(Display* display, Window window, const char* dump_path, const int skip[4]) {
    constexpr int kWidth = 320, kHeight = 200, kDumpBytes = kWidth * kHeight + 768;
    unsigned char dump[kDumpBytes];
    std::FILE* file = std::fopen(dump_path, "rb");
    const bool read = file && std::fread(dump, 1, kDumpBytes, file) == kDumpBytes;
    if (file) std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "x_window: cannot read the dump \"%s\"\n", dump_path);
        return 2;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 2;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 2;
    const Placement picture =
        picture_in(static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
    const auto widen = [](unsigned char six) {
        const unsigned long value = six;
        return value * 4 + value / 16;
    };
    int differ = 0, left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x >= skip[0] && x < skip[0] + skip[2] && y >= skip[1] && y < skip[1] + skip[3]) continue;
            const unsigned char* rgb = dump + kWidth * kHeight + 3 * dump[y * kWidth + x];
            const unsigned long want = widen(rgb[0]) << 16 | widen(rgb[1]) << 8 | widen(rgb[2]);
            const int wx = static_cast<int>(picture.x + (x + 0.5) * picture.w / kWidth);
            const int wy = static_cast<int>(picture.y + (y + 0.5) * picture.h / kHeight);
            if ((XGetPixel(image, wx, wy) & 0xFFFFFF) == want) continue;
            ++differ;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    XDestroyImage(image);
    if (differ == 0) {
        std::printf("0\n");
    } else {
        std::printf("%d (screen pixels %d,%d to %d,%d)\n", differ, left, top, right, bottom);
    }
    return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool hash = argc == 7 && std::strcmp(argv[1], "hash") == 0;
    const bool pixel = argc == 5 && std::strcmp(argv[1], "pixel") == 0;
    const bool shows = (argc == 4 || argc == 8) && std::strcmp(argv[1], "shows") == 0;
    if (!close && !hash && !pixel && !shows) {
        std::fprintf(stderr,
                     "usage: x_window close WINDOW | x_window hash WINDOW X Y W H | x_window pixel WINDOW X Y |\n"
                     "       x_window shows WINDOW DUMP [X Y W H]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window: no display\n");
        return 1;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    const int skip[4] = {argc == 8 ? number(argv[4]) : 0, argc == 8 ? number(argv[5]) : 0,
                         argc == 8 ? number(argv[6]) : 0, argc == 8 ? number(argv[7]) : 0};
    const int status = shows   ? compare_with_dump(display, window, argv[3], skip)
                       : close ? close_window(display, window)
                       : pixel
                           ? print_pixel(display, window, number(argv[3]), number(argv[4]))
                           : hash_area(display, window, number(argv[3]), number(argv[4]),
                                       static_cast<unsigned>(number(argv[5])), static_cast<unsigned>(number(argv[6])));
    XCloseDisplay(display);
    return status;
}
