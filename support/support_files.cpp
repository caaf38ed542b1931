/*
 * Builds the support files of a game folder in memory and writes those that are missing.
 * support_files() ties each builder to a name, an expected size and a mode;
 * install_support_files() prepares the folder, clears stale temporaries and hands each entry to
 * install_one(). Contents are built only once a file is found missing. A failed write does not
 * stop the remaining files but makes the result 1, while a builder that finds its built-in source
 * unusable throws, and nothing here catches that.
 */
#include "support/support_files.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include "data/font/font_art.h"
#include "data/pellicor/pellicor_script.h"
#include "files/output_file.h"
#include "files/temp_files.h"
#include "formats/ascii_case.h"
#include "formats/default_palette.h"
#include "formats/font_file.h"
#include "formats/palette_file.h"
#include "support/font_art.h"

namespace fs = std::filesystem;

namespace support {

std::vector<std::byte> drevin_font_file() {
    FontArtResult art = parse_font_art(drevin_data::font_art());
    if (!art.ok()) throw std::runtime_error("the built-in font art is broken: " + art.error);
    return formats::encode_font_file(art.table);
}

std::vector<std::byte> drevin_palette_file() { return formats::encode_palette_file(formats::default_palette_table()); }

std::string pellicor_program() {
    std::string program(drevin_data::pellicor_script());
    // The padding must start on a line of its own, or its first comment would join the script's
    // last line.
    if (!program.empty() && program.back() != '\n') program += '\n';
    program +=
        "# The rest of this file is padding: the editors accept this program only\n"
        "# at its shipped size.\n";
    const std::string filler = "#" + std::string(70, '-') + "\n";
    // The closing line needs at least two bytes, '#' and the line end. This check also keeps the
    // unsigned subtractions below from wrapping.
    if (program.size() + 2 > kPellicorSize) throw std::runtime_error("pellicor script too long");
    while (kPellicorSize - program.size() >= filler.size() + 2) program += filler;
    // The loop leaves 2 to 73 bytes, so rest - 2 cannot go below zero. With 100 left, one 72-byte
    // filler goes in, and the last 28 become '#', 26 dashes and a line end.
    std::size_t rest = kPellicorSize - program.size();
    program += "#" + std::string(rest - 2, '-') + "\n";
    return program;
}

namespace {

struct SupportFile {
    const char* name;
    // Compared only with a file found in place, for the report; a new file has whatever size
    // contents() gives.
    uint32_t size;
    unsigned mode;
    std::function<std::vector<std::byte>()> contents;
};

std::vector<SupportFile> support_files() {
    return {
        {"DREVIN.FNT", support::kFontFileSize, 0644, support::drevin_font_file},
        {"DREVIN.PAL", support::kPaletteFileSize, 0644, support::drevin_palette_file},
        {"pellicor.com", support::kPellicorSize, 0755,
         [] {
             std::string program = support::pellicor_program();
             auto bytes = std::as_bytes(std::span(program));
             // Copied out, because the span only points into `program`, which ends with this call.
             return std::vector<std::byte>(bytes.begin(), bytes.end());
         }},
    };
}

// The entry of the folder whose name matches in any case, if any.
std::optional<fs::path> find_any_case(const fs::path& dir, const std::string& name) {
    // With the error code an unreadable folder gives no entries instead of throwing; the write
    // that follows then reports the trouble.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (formats::same_ignoring_case(entry.path().filename().string(), name)) return entry.path();
    return std::nullopt;
}

bool install_one(const fs::path& dir, const SupportFile& file, std::ostream& report, std::ostream& errors) {
    fs::path target = dir / file.name;
    if (auto existing = find_any_case(dir, file.name)) {
        report << "left alone: " << existing->string() << " (already there";
        std::error_code ec;
        auto size = fs::file_size(*existing, ec);
        // A different size is mentioned but is no failure: the file stays and the result is still
        // true.
        if (!ec && size != file.size) report << "; it has " << size << " bytes, the editors expect " << file.size;
        report << ")\n";
        return true;
    }
    std::string error;
    std::vector<std::byte> bytes = file.contents();
    // Never replaces a file, not even one that appears while it is written.
    if (files::write_output(target.string(), bytes, false, error, file.mode)) {
        report << "wrote " << target.string() << " (" << bytes.size() << " bytes)\n";
        return true;
    }
    // The name was free at the lookup but taken by the time of the write. That ends like a file
    // found at the start, so it must be told apart before the error message.
    if (files::is_exists_error(error)) {
        report << "left alone: " << target.string() << " (already there)\n";
        return true;
    }
    errors << "drevin: cannot write " << target.string() << ": " << error << "\n";
    return false;
}

}  // namespace

int install_support_files(const std::string& dir, std::ostream& report) {
    return install_support_files(dir, report, report);
}

int install_support_files(const std::string& dir, std::ostream& report, std::ostream& errors) {
    fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories() is content with a folder that exists already; the second test makes
    // sure that the name really is a folder.
    if (ec || !fs::is_directory(folder)) {
        errors << "drevin: cannot create the folder " << folder.string() << ": "
               << (ec ? ec.message() : std::string("a file of that name is in the way")) << "\n";
        return 1;
    }
    // What a killed save of ours left here (an editor's or this tool's).
    if (int stale = files::remove_stale_temporaries(folder.string()); stale > 0)
        report << "removed " << stale << " temporary file" << (stale == 1 ? "" : "s")
               << " left by an interrupted save\n";
    bool all_done = true;
    // Every entry is tried even after one failed, so a single run installs as much as it can.
    for (const SupportFile& file : support_files())
        if (!install_one(folder, file, report, errors)) all_done = false;
    return all_done ? 0 : 1;
}

}  // namespace support
