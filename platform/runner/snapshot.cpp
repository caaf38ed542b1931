// The screen dump and the PNG shot. Each file is written completely or not
// at all: into a temporary file beside it, flushed, then renamed over it.
#include "platform/runner/snapshot.h"

#include <fcntl.h>
#if __has_include(<png.h>)
#include <png.h>
#define DREVIN_HAVE_PNG 1
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/pc/host.h"
#include "files/atomic_write.h"

namespace pc {
namespace {

constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight;
constexpr std::size_t kDumpBytes = kScreenBytes + 256 * 3;

// /dev/stdout, /dev/fd/N, /proc/self/fd/N: a name of an open descriptor,
// whatever file it has open. Such a file is written, never replaced (the
// replacing rename would land in /dev).
bool names_own_descriptor(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path given(path);
    const std::filesystem::path link = std::filesystem::read_symlink(given, ec);
    if (!ec && link.string().starts_with("/proc/")) return true;
    const std::filesystem::path folder =
        std::filesystem::canonical(given.has_parent_path() ? given.parent_path() : std::filesystem::path("."), ec);
    return !ec && folder.string().starts_with("/proc/");
}

// Files made by mkstemp are private; a new picture gets the usual
// permissions, one that replaces a file keeps that file's.
mode_t picture_mode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return files::usual_mode();
}

// The writes into `fd`, through a stream of its own, so `fd` stays open.
bool write_through_stream(int fd, const std::function<bool(std::FILE*)>& write) {
    const int copy = dup(fd);
    std::FILE* file = copy < 0 ? nullptr : fdopen(copy, "wb");
    if (!file) {
        if (copy >= 0) close(copy);
        return false;
    }
    const bool ok = write(file) && std::fflush(file) == 0;
    return std::fclose(file) == 0 && ok;
}

// A device, a FIFO or one of this run's own descriptors (/dev/stdout) takes
// the bytes as it is: never replaced, truncated or chmod-ed. A FIFO nobody
// reads is an error, not a wait.
bool write_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) && flags >= 0 &&
              ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && write_through_stream(fd, write);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Into a temporary file of ours beside it, flushed to the disk, then
// renamed over the path.
bool replace_whole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    files::WriteOptions options;
    options.mode = picture_mode(path);
    return files::write_atomically(path, [&](int fd) { return write_through_stream(fd, write); }, options).ok();
}

bool write_file_whole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    switch (picture_target(path)) {
        case PictureTarget::Folder: return false;
        case PictureTarget::AsItIs: return write_in_place(path, write);
        case PictureTarget::Replaced: return replace_whole(path, write);
    }
    return false;
}

#ifdef DREVIN_HAVE_PNG
// A 6-bit DAC value spread over 8 bits, so 63 becomes 255.
png_byte eight_bit(uint8_t six_bit) {
    return static_cast<png_byte>(six_bit * 4 + six_bit / 16);
}

std::array<png_color, 256> png_palette(const std::string& dump) {
    std::array<png_color, 256> palette{};
    for (int reg = 0; reg < 256; ++reg) {
        const auto* rgb = reinterpret_cast<const uint8_t*>(dump.data() + kScreenBytes + 3 * reg);
        palette[reg] = {eight_bit(rgb[0]), eight_bit(rgb[1]), eight_bit(rgb[2])};
    }
    return palette;
}

// libpng reports errors by longjmp: nothing here owns anything but the png
// structures, which the error path destroys.
bool write_png(std::FILE* file, const std::string& dump) {
    const std::array<png_color, 256> palette = png_palette(dump);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(dump.data() + y * kScreenWidth));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

#else
// A build without libpng (the web page) writes no shots.
bool write_png(std::FILE*, const std::string&) { return false; }
#endif

}  // namespace

PictureTarget picture_target(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return PictureTarget::Replaced;  // a new file
    if (S_ISDIR(info.st_mode)) return PictureTarget::Folder;
    if (!S_ISREG(info.st_mode) || names_own_descriptor(path)) return PictureTarget::AsItIs;
    return PictureTarget::Replaced;
}

bool write_screen_dump(const std::string& path) {
    const std::string dump = screen_dump();
    if (dump.size() != kDumpBytes) return false;
    return write_file_whole(path, [&](std::FILE* file) {
        return std::fwrite(dump.data(), 1, dump.size(), file) == dump.size();
    });
}

// Built from the dump, so the shot shows exactly what a dump holds.
bool write_png_shot(const std::string& path) {
    const std::string dump = screen_dump();
    if (dump.size() != kDumpBytes) return false;
    return write_file_whole(path, [&](std::FILE* file) { return write_png(file, dump); });
}

}  // namespace pc
