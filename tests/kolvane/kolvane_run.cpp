/*
 * Drives the program inside the test process and turns what it leaves on disk into values a test
 * can check. SetUp moves the process into a fresh work folder, run hands a script to the runner
 * and reads the dump and log back into a RunResult, and TearDown restores the old working
 * directory. Scripts, dumps and logs stay in a sibling folder, apart from the files the program
 * itself works on. Free functions convert palettes to and from file bytes and turn screen places
 * into script text.
 */
#include "tests/kolvane/kolvane_run.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "kolvane/kolvane.h"
#include "platform/pc/host.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "support/support_files.h"

namespace kolvane_test {

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

std::string palette_file_bytes(const Palette& palette) {
    // The last two bytes are the length, low byte first: 101 + 3 * 256 = 869.
    std::string bytes = {'\xFD', 0, 0, 0, 0, 101, 3};
    for (const Colour& c : palette) {
        for (int v : {c.r, c.g, c.b}) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    bytes.pop_back();  // the high byte of entry 144's blue is not stored
    return bytes;
}

// Reverses palette_file_bytes; a string too short to hold each value's low byte throws
// out_of_range from at().
Palette palette_from_file_bytes(const std::string& bytes) {
    Palette palette{};
    auto value = [&](std::size_t at) {
        const int low = static_cast<unsigned char>(bytes.at(at));
        // The high byte is signed so negative values survive: -1 is stored as FF FF and read as
        // 255 - 256. The last blue sits at 11 + 6 * 144 = 875, the final byte of a full file, so
        // its high byte counts as 0.
        const int high = at + 1 < bytes.size() ? static_cast<signed char>(bytes[at + 1]) : 0;
        return low + 256 * high;
    };
    for (int n = 0; n < 145; ++n) {
        palette[n] = {value(7 + 6 * n), value(9 + 6 * n), value(11 + 6 * n)};
    }
    return palette;
}

int RunResult::pixel(int x, int y) const {
    // One byte per pixel, rows of 320. An empty dump throws here, but an x of 320 or more lands in
    // a later row.
    return static_cast<unsigned char>(dump.at(static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)));
}

Colour RunResult::reg(int n) const {
    // The registers follow the 320 * 200 = 64000 pixel bytes, three bytes each, so register 200
    // starts at 64600.
    const std::size_t at = 64000 + 3 * static_cast<std::size_t>(n);
    return {static_cast<unsigned char>(dump.at(at)), static_cast<unsigned char>(dump.at(at + 1)),
            static_cast<unsigned char>(dump.at(at + 2))};
}

bool RunResult::logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

// Compares first occurrences only; later repeats of either line don't count, and the same text
// given twice yields false.
bool RunResult::logged_before(const std::string& a, const std::string& b) const {
    const auto first = std::find(log.begin(), log.end(), a);
    const auto second = std::find(log.begin(), log.end(), b);
    return first != log.end() && second != log.end() && first < second;
}

void KolvaneRun::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running side by side out of each other's folders.
    const fs::path base =
        fs::temp_directory_path() / ("kolvane_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(base);
    work_dir_ = base / "work";
    io_dir_ = base / "io";
    fs::create_directories(work_dir_);
    fs::create_directories(io_dir_);
    std::ostringstream report;
    ASSERT_EQ(support::install_support_files(work_dir_.string(), report), 0) << report.str();
    // Stored only once the install has succeeded; after a failed one it stays empty, which tells
    // TearDown there is no directory to go back to.
    old_cwd_ = fs::current_path();
    fs::current_path(work_dir_);
}

void KolvaneRun::TearDown() {
    // Leave the work folder before deleting it, or the process would be left in a directory that
    // no longer exists.
    if (!old_cwd_.empty()) fs::current_path(old_cwd_);
    fs::remove_all(work_dir_.parent_path());
}

RunResult KolvaneRun::run_main(const std::string& script, std::vector<std::string> options) {
    return run("key Space\n" + script + "\nwait 200", std::move(options));
}

RunResult KolvaneRun::run(const std::string& script, std::vector<std::string> options) {
    const fs::path script_path = io_dir_ / "steps.txt";
    const fs::path dump_path = io_dir_ / "screen.dump";
    const fs::path log_path = io_dir_ / "events.log";
    // A test may run more than once; without this, a run that writes no dump or log would show the
    // previous one's.
    fs::remove(dump_path);
    fs::remove(log_path);
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // run starts.
    std::ofstream(script_path) << script << "\n";

    std::vector<std::string> args = {"kolvane", "--headless",       "--script", script_path.string(),
                                     "--dump",  dump_path.string(), "--log",    log_path.string()};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers refer into the strings of args, which must not change from here until the run
    // returns. The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    result.status = pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(),
                                               {"kolvane", "Kolvane", kolvane::main_routine, kolvane::help_card()},
                                               &pc::sdl::make_window_host);
    result.pointer_visible = pc::mouse_pointer_visible();
    std::ifstream dump(dump_path, std::ios::binary);
    result.dump.assign(std::istreambuf_iterator<char>(dump), {});
    std::ifstream log(log_path);
    for (std::string line; std::getline(log, line);) result.log.push_back(line);
    return result;
}

// Returns the first match in directory order, or an empty path when there is none.
fs::path KolvaneRun::find(const std::string& name) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    for (const auto& entry : fs::directory_iterator(work_dir_)) {
        if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
    }
    return {};
}

bool KolvaneRun::has_file(const std::string& name) const { return !find(name).empty(); }

std::string KolvaneRun::read_file(const std::string& name) const {
    const fs::path path = find(name);
    // A missing file reads the same as an empty one; has_file tells them apart.
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void KolvaneRun::write_file(const std::string& name, const std::string& bytes) const {
    // Drops a copy spelled in another case first, so two names differing only in case never sit
    // side by side for find to choose between.
    remove_file(name);
    std::ofstream(work_dir_ / name, std::ios::binary) << bytes;
}

void KolvaneRun::remove_file(const std::string& name) const {
    const fs::path path = find(name);
    if (!path.empty()) fs::remove(path);
}

std::string menu_row(int row_y) { return std::to_string(kMenuColumnX) + " " + std::to_string(row_y + 5); }

// The second click names no position and so falls where the first left the pointer: choose(20)
// gives "click right 300 25", then "click right".
std::string choose(int row_y) { return "click right " + menu_row(row_y) + "\nclick right\n"; }

// Colours count from 1, eight to a row, in cells 13 wide and 9 high. Colour 136 is column 7 of row
// 16, so its corner is x = 13 * 7 + 12 = 103, y = 9 + 9 * 16 = 153.
int marker_corner_x(int n) { return 13 * ((n - 1) % 8) + 12; }
int marker_corner_y(int n) { return 9 + 9 * ((n - 1) / 8); }

}  // namespace kolvane_test
