// make_icon ART SIZE OUT.png: draws a program's icon from its pixel art (a
// text file of "colour KEY RRGGBB|none" and "row KEYS" lines) as an RGBA PNG
// of SIZE x SIZE, every art pixel a square block. Build-time helper only.
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<png_byte, 4>;

struct Art {
    std::map<char, Rgba> colours;
    std::vector<std::string> rows;
};

bool parse_colour(const std::string& value, Rgba& colour) {
    if (value == "none") {
        colour = {0, 0, 0, 0};
        return true;
    }
    if (value.size() != 6 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long rgb = std::stoul(value, nullptr, 16);
    colour = {png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb), 255};
    return true;
}

// The art, or an empty one after a message naming the bad line.
Art read_art(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return {};
    }
    Art art;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string kind, key, value;
        words >> kind;
        bool good = true;
        if (kind.empty() || kind[0] == '#') continue;
        if (kind == "colour") {
            words >> key >> value;
            Rgba colour{};
            good = key.size() == 1 && parse_colour(value, colour);
            if (good) art.colours[key[0]] = colour;
        } else if (kind == "row") {
            words >> value;
            good = !value.empty() && (art.rows.empty() || value.size() == art.rows[0].size());
            for (char c : value) good = good && art.colours.count(c);
            if (good) art.rows.push_back(value);
        } else {
            good = false;
        }
        if (!good) {
            std::cerr << path << ":" << number << ": bad line\n";
            return {};
        }
    }
    if (art.rows.empty() || art.rows.size() != art.rows[0].size()) {
        std::cerr << path << ": the art must be square\n";
        return {};
    }
    return art;
}

std::vector<png_byte> draw(const Art& art, int size) {
    const int scale = size / static_cast<int>(art.rows.size());
    std::vector<png_byte> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba& c = art.colours.at(art.rows[y / scale][x / scale]);
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    return pixels;
}

bool write_png(const std::string& path, const std::vector<png_byte>& pixels, int size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y)
            png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * size * 4);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_icon ART SIZE OUT.png\n";
        return 2;
    }
    const Art art = read_art(argv[1]);
    if (art.rows.empty()) return 1;
    char* end = nullptr;
    const long number = std::strtol(argv[2], &end, 10);
    const int size = *end == '\0' && number > 0 && number <= 4096 ? static_cast<int>(number) : 0;
    const int width = static_cast<int>(art.rows.size());
    if (size < width || size % width != 0) {
        std::cerr << "make_icon: SIZE must be a multiple of the art's " << width << " pixels\n";
        return 2;
    }
    // Written beside the target and renamed, so a failed run leaves no half icon.
    const std::string out = argv[3];
    const std::string temporary = out + ".part";
    std::error_code error;
    if (!write_png(temporary, draw(art, size), size) || (std::filesystem::rename(temporary, out, error), error)) {
        std::cerr << out << ": cannot be written\n";
        std::filesystem::remove(temporary, error);
        return 1;
    }
    return 0;
}
