// make_icon ART SIZE OUT.png: draws a program's icon from its pixel art (a
// text file of "colour KEY RRGGBB|none" and "row KEYS" lines) as an RGBA PNG
// of SIZE x SIZE, every art pixel a square block. Build-time helper only.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/atomic_write.h"
#include "formats/png_file.h"
#include "formats/zlib_deflate.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// An empty rows marks a failed read. Otherwise the rows form a square and each key in them has an
// entry in colours, which draw relies on.
struct Art {
    std::map<char, Rgba> colours;
    std::vector<std::string> rows;
};

// On failure colour is left untouched.
bool parse_colour(const std::string& value, Rgba& colour) {
    if (value == "none") {
        colour = {0, 0, 0, 0};
        return true;
    }
    // The digits are checked before std::stoul, which would throw on text without digits and would
    // accept a sign or a prefix: "0x12ab" also has six characters.
    if (value.size() != 6 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const unsigned long rgb = std::stoul(value, nullptr, 16);
    // Each cast keeps the low eight bits: FF8000 shifted by 8 is FF80, which leaves 80, so the
    // result is 255, 128, 0 and opaque.
    colour = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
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
        // Blank lines and # lines are skipped but still counted, so a reported number matches the
        // text file.
        if (kind.empty() || kind[0] == '#') continue;
        if (kind == "colour") {
            words >> key >> value;
            Rgba colour{};
            good = key.size() == 1 && parse_colour(value, colour);
            // A key given again replaces its earlier colour, for rows already read too.
            if (good) art.colours[key[0]] = colour;
        } else if (kind == "row") {
            words >> value;
            // The first row sets the width that later rows must match.
            good = !value.empty() && (art.rows.empty() || value.size() == art.rows[0].size());
            // A key has to be defined above the first row that uses it, because the lookup happens
            // while reading.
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

std::vector<uint8_t> draw(const Art& art, int size) {
    // main lets through only multiples of the row count, so this division is exact. With 16 rows
    // and size 64 the scale is 4, and output column 5 shows art column 1.
    const int scale = size / static_cast<int>(art.rows.size());
    std::vector<uint8_t> pixels;
    // At the largest size main accepts, 4096, this is 67,108,864 bytes.
    pixels.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba& c = art.colours.at(art.rows[y / scale][x / scale]);
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    return pixels;
}

// Whole or not at all: a failed run leaves no half icon.
bool write_png(const std::string& path, const std::vector<uint8_t>& pixels, int size) {
    const auto png = formats::encode_rgba_png(size, size, pixels, formats::zlib_deflate_filtered);
    if (!png) return false;
    files::WriteOptions options;
    options.mode = files::usual_mode();
    return files::write_atomically(
               path, [&](int fd) { return files::write_all(fd, *png); }, options)
        .ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_icon ART SIZE OUT.png\n";
        return 2;
    }
    const Art art = read_art(argv[1]);
    // read_art has already printed the reason. Status 1 stands for unusable art or failed output,
    // 2 for bad arguments.
    if (art.rows.empty()) return 1;
    char* end = nullptr;
    const long number = std::strtol(argv[2], &end, 10);
    // Trailing text, zero, negative and too large numbers all become 0. That is below any width,
    // so the next check reports them; an overflowing number is caught by the 4096 limit.
    const int size = *end == '\0' && number > 0 && number <= 4096 ? static_cast<int>(number) : 0;
    const int width = static_cast<int>(art.rows.size());
    if (size < width || size % width != 0) {
        std::cerr << "make_icon: SIZE must be a multiple of the art's " << width << " pixels\n";
        return 2;
    }
    const std::string out = argv[3];
    if (!write_png(out, draw(art, size), size)) {
        std::cerr << out << ": cannot be written\n";
        return 1;
    }
    return 0;
}
