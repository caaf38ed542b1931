/*
 * Each run feeds a text script to the game through files in the work folder and reads back the
 * screen dump and event log. The fixture makes the game folder the current directory for the
 * length of a test, so files left by one run are there for the next run in the same test. The free
 * functions build script text and save file images that a test can compare byte for byte.
 */
#include "tavorin_run.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "support/support_files.h"
#include "tavorin/tavorin.h"

namespace fs = std::filesystem;

namespace tavorin_test {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// mkdtemp overwrites the six X's in place, so the pattern is a mutable string and afterwards holds
// the real path.
fs::path fresh_temp_dir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

// One byte a pixel, row by row: pixel(5, 2) reads byte 645. Only the final offset is checked, so x
// = 320 reads the start of the next row.
int RunResult::pixel(int x, int y) const { return static_cast<unsigned char>(dump.at(y * 320 + x)); }

// Three-byte entries follow the 64000 pixels; reg(255) reads bytes 64765 to 64767, the last of a
// full dump.
std::array<int, 3> RunResult::reg(int n) const {
    const std::size_t at = 64000 + 3 * static_cast<std::size_t>(n);
    return {static_cast<unsigned char>(dump.at(at)), static_cast<unsigned char>(dump.at(at + 1)),
            static_cast<unsigned char>(dump.at(at + 2))};
}

int RunResult::count(const std::string& line) const {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

bool RunResult::log_contains(const std::string& part) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Item numbers start at 1, which needs no Down; item 4 sends three.
std::string menu_item(int item) { return "key Esc\n" + repeat("key Down\n", item - 1) + "key Enter\n"; }

std::string type_name(const std::string& name) {
    return "wait 50\n" + (name.empty() ? std::string() : "text " + name + "\n") + "key Enter\n";
}

std::string save_as(const std::string& name) { return menu_item(4) + type_name(name); }

std::string repeat(const std::string& step, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += step;
    return out;
}

// Low byte first: -2 is stored as FE FF.
void put_int16(std::string& file, std::size_t at, int16_t value) {
    file.at(at) = static_cast<char>(static_cast<uint16_t>(value) & 0xFF);
    file.at(at + 1) = static_cast<char>(static_cast<uint16_t>(value) >> 8);
}

// Without the unsigned casts a low byte of 0x80 or more would sign-extend and overwrite the high
// byte.
int16_t int16_at(const std::string& file, std::size_t at) {
    return static_cast<int16_t>(static_cast<unsigned char>(file.at(at)) |
                                (static_cast<unsigned char>(file.at(at + 1)) << 8));
}

// Rows are 15 cells of two bytes, so row 22, column 11 starts at byte 682.
void put_cell(std::string& file, int row, int column, int16_t value) {
    put_int16(file, 2 * (15 * row + column), value);
}

int16_t cell(const std::string& file, int row, int column) { return int16_at(file, 2 * (15 * row + column)); }

// Each replacement is exactly as long as the span it replaces, which keeps the size at 1092 and
// later offsets in place. The last block is five records of 39 bytes, 897 + 195 = 1092.
std::string startup_file() {
    std::string file(1092, '\0');
    for (int r = 0; r <= 22; ++r) put_cell(file, r, 0, 1), put_cell(file, r, 11, 1);
    for (int c = 0; c <= 11; ++c) put_cell(file, 22, c, 1);
    file.replace(810, 30, "New Senerio" + std::string(19, ' '));
    file.replace(848, 20, "drevin.pal" + std::string(10, ' '));
    file.replace(897, 195,
                 "1. 04/11/94Harold Bexwick    350 350000"
                 "2. 04/15/94Megan Orloffe     360 360000"
                 "3. 04/25/94Carl Ebbitt       370 370000"
                 "4. 04/15/94Yvonne Kollar     380 380000"
                 "5. 04/21/94Ol' Rufus         390 390000");
    return file;
}

void TavorinRun::SetUp() {
    dir_ = fresh_temp_dir("tavorin_game_");
    work_ = fresh_temp_dir("tavorin_work_");
    std::ostringstream report;
    // A failed assertion returns here, before old_cwd_ is set; TearDown takes the empty path to
    // mean the directory was never changed.
    ASSERT_EQ(support::install_support_files(dir_.string(), report), 0) << report.str();
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
}

void TavorinRun::TearDown() {
    if (!old_cwd_.empty()) fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    fs::remove_all(work_, ignored);
}

RunResult TavorinRun::run(const std::string& script) {
    const fs::path script_path = work_ / "run.script";
    const fs::path dump_path = work_ / "run.dump";
    const fs::path log_path = work_ / "run.log";
    std::ofstream(script_path, std::ios::binary) << script;
    // Old results go first, so a run that writes none gives an empty dump and log, not those of
    // the run before.
    fs::remove(dump_path);
    fs::remove(log_path);

    std::vector<std::string> args = {"tavorin", "--headless",       "--script", script_path.string(),
                                     "--dump",  dump_path.string(), "--log",    log_path.string()};
    // The pointers lead into the strings of args, which must stay unchanged until the run returns.
    // The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    result.status = pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(),
                                               {"tavorin", "Tavorin", tavorin::main_routine, tavorin::help_card()},
                                               &pc::sdl::make_window_host);
    result.dump = slurp(dump_path);
    std::istringstream log(slurp(log_path));
    for (std::string line; std::getline(log, line);) result.log.push_back(line);
    // An ASSERT cannot be used in a function that returns a value, so the result is returned even
    // when the size is wrong.
    EXPECT_EQ(result.dump.size(), 64768u);
    return result;
}

// An empty path means no match. If several names differ only in case, the first one the directory
// iteration yields wins, and that order is unspecified.
fs::path TavorinRun::found(const std::string& name) const {
    for (const auto& entry : fs::directory_iterator(dir_))
        if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
    return {};
}

bool TavorinRun::has_file(const std::string& name) const { return !found(name).empty(); }

std::string TavorinRun::read_file(const std::string& name) const {
    const fs::path path = found(name);
    EXPECT_FALSE(path.empty()) << name << " is missing";
    return path.empty() ? std::string() : slurp(path);
}

void TavorinRun::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

void TavorinRun::remove_file(const std::string& name) const { fs::remove(found(name)); }

// Names keep the case they have on disk and come in no set order.
std::vector<std::string> TavorinRun::files_ending(const std::string& extension) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        if (lower(name).ends_with(lower(extension))) names.push_back(name);
    }
    return names;
}

}  // namespace tavorin_test
