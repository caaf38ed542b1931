// The screen dump and the PNG shot. Each file is written completely or not
// at all: into a temporary file beside it, flushed, then renamed over it.
#include "platform/snapshot.h"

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
#include <functional>

#include "platform/host.h"

namespace pc {
namespace {

constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight;
constexpr std::size_t kDumpBytes = kScreenBytes + 256 * 3;

// Files made by mkstemp are private; a picture gets the usual permissions.
void give_usual_permissions(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

bool write_file_whole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    give_usual_permissions(fd);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    bool ok = write(file) && std::fflush(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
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
