// Runs the whole of Kolvane in-process, headless, in a fresh folder made
// ready with the support files, and gives back what the run left: the exit
// status, the screen dump, the event log and the files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kolvane_test {

struct Colour {
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Colour& c);

// Entries 0..144 of a palette file.
using Palette = std::array<Colour, 145>;
// The 876-byte file: header with length 869, then the entries.
std::string palette_file_bytes(const Palette& palette);
Palette palette_from_file_bytes(const std::string& bytes);

struct RunResult {
    int status = -1;
    std::string dump;  // 64 768 bytes
    std::vector<std::string> log;
    // The driver's pointer when the run ended: the program shows it again
    // after everything it draws.
    bool pointer_visible = false;

    int pixel(int x, int y) const;
    Colour reg(int n) const;
    bool logged(const std::string& line) const;
    // Where line a is logged before line b (both present).
    bool logged_before(const std::string& a, const std::string& b) const;
};

class KolvaneRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The title is left with a key first, so the script starts on the main
    // screen; a last wait lets the main loop finish the pass it is in.
    RunResult run_main(const std::string& script, std::vector<std::string> options = {});
    // The script as it stands.
    RunResult run(const std::string& script, std::vector<std::string> options = {});

    // Files of the program's folder, found case-insensitively.
    bool has_file(const std::string& name) const;
    std::string read_file(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;
    void remove_file(const std::string& name) const;

    std::filesystem::path work_dir_;
    std::filesystem::path io_dir_;

private:
    std::filesystem::path find(const std::string& name) const;
    std::filesystem::path old_cwd_;
};

// Screen places of the main screen.
constexpr int kMenuColumnX = 300;
// The pointer position that highlights the menu row at y.
std::string menu_row(int row_y);
// Open the menu with a right click on the row and choose it with a second.
std::string choose(int row_y);

// The top-right corner of colour n's marker outline.
int marker_corner_x(int n);
int marker_corner_y(int n);

}  // namespace kolvane_test
