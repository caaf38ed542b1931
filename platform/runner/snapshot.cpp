// The screen dump and the PNG shot. Each file is written completely or not
// at all: into a temporary file beside it, flushed, then renamed over it.
#include "platform/runner/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <sys/stat.h>
#include <vector>

#include "files/atomic_write.h"
#include "formats/dac_colour.h"
#include "formats/png_file.h"
#include "platform/pc/host.h"
#ifndef __EMSCRIPTEN__
#include "formats/zlib_deflate.h"
#define DREVIN_HAVE_ZLIB 1
#endif

namespace pc::runner {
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
    return files::write_atomically(
               path, [&](int fd) { return write_through_stream(fd, write); }, options)
        .ok();
}

bool write_file_whole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    switch (picture_target(path)) {
        case PictureTarget::Folder: return false;
        case PictureTarget::AsItIs: return write_in_place(path, write);
        case PictureTarget::Replaced: return replace_whole(path, write);
    }
    return false;
}

#ifdef DREVIN_HAVE_ZLIB
std::vector<formats::PngColour> png_palette(const std::string& dump) {
    std::vector<formats::PngColour> palette(256);
    for (std::size_t reg = 0; reg < palette.size(); ++reg) {
        const auto* rgb = reinterpret_cast<const uint8_t*>(dump.data() + kScreenBytes + 3 * reg);
        palette[reg] = {formats::widen_six_bit(rgb[0]), formats::widen_six_bit(rgb[1]), formats::widen_six_bit(rgb[2])};
    }
    return palette;
}

bool write_png(std::FILE* file, const std::string& dump) {
    const auto pixels = std::span(reinterpret_cast<const uint8_t*>(dump.data()), kScreenBytes);
    const auto png =
        formats::encode_indexed_png(kScreenWidth, kScreenHeight, pixels, png_palette(dump), formats::zlib_deflate);
    return png && std::fwrite(png->data(), 1, png->size(), file) == png->size();
}

#else
// A build without zlib (the web page) writes no shots.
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
    return write_file_whole(
        path, [&](std::FILE* file) { return std::fwrite(dump.data(), 1, dump.size(), file) == dump.size(); });
}

// Built from the dump, so the shot shows exactly what a dump holds.
bool write_png_shot(const std::string& path) {
    const std::string dump = screen_dump();
    if (dump.size() != kDumpBytes) return false;
    return write_file_whole(path, [&](std::FILE* file) { return write_png(file, dump); });
}

}  // namespace pc::runner
