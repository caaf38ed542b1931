/*
 * Gives tests small file helpers and a way to run a tiny program through the real runner without a
 * window. run_headless writes the script into a temporary folder, passes it to the runner by
 * command-line options, then reads the log and the screen dump back into a RunResult.
 * printed_lines turns the log's "print" lines into values that can be compared with an expected
 * list. File names are taken relative to the current folder, so a test has to be in its own folder
 * before it writes or lists anything.
 */
#include "tests/shared/shared_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "kolvane/settings.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "support/support_files.h"
#include "tavorin/settings.h"

namespace fs = std::filesystem;

namespace shared_test {

void use_form(Form form) { shared::use_settings(form == Form::Tavorin ? tavorin::kSettings : kolvane::kSettings); }

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call reads it.
void write_file(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A file that cannot be opened reads as an empty string, so a run that wrote no dump leaves
// RunResult::dump empty.
std::string read_file(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

bool file_exists(const std::string& name) { return fs::exists(name); }

std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void write_real_font(const std::string& name) {
    std::vector<std::byte> font = support::drevin_font_file();
    write_file(name, std::string(reinterpret_cast<const char*>(font.data()), font.size()));
}

// Rows are 320 bytes, so (5, 2) reads byte 645. Keep x in 0 to 319, since 320 would give the next
// row's first pixel. The cast keeps colours above 127 from turning negative.
int RunResult::pixel(int x, int y) const {
    return static_cast<unsigned char>(dump.at(static_cast<std::size_t>(y) * 320 + x));
}

bool RunResult::logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

RunResult run_headless(void (*main)(), const std::string& script, std::vector<std::string> more_options) {
    std::string pattern = (fs::temp_directory_path() / "shared-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fs::path io = pattern;
    write_file((io / "run.script").string(), script);
    std::vector<std::string> args = {"testprog", "--headless",
                                     "--script", (io / "run.script").string(),
                                     "--log",    (io / "run.log").string(),
                                     "--dump",   (io / "run.dump").string()};
    args.insert(args.end(), more_options.begin(), more_options.end());
    // argv points into the strings of args, so args must be complete by now: a later insert could
    // move them.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pc::runner::Program program{"testprog", "Test program", main};
    RunResult result;
    result.status =
        pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(), program, &pc::sdl::make_window_host);
    std::istringstream log(read_file((io / "run.log").string()));
    for (std::string line; std::getline(log, line);) result.log.push_back(line);
    result.dump = read_file((io / "run.dump").string());
    std::error_code ignored;
    fs::remove_all(io, ignored);
    return result;
}

namespace {

// The quoted text of a log line, escapes undone.
std::string unquote(const std::string& line, std::size_t& at) {
    // On entry at is the opening quote; on return it is just past the closing one, where
    // printed_lines looks for " nl".
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            text += line[at];
            continue;
        }
        char next = line.at(++at);
        text += next == '0' ? '\0' : next;
    }
    ++at;
    return text;
}

}  // namespace

std::vector<Printed> printed_lines(const std::vector<std::string>& log) {
    std::vector<Printed> lines;
    for (const std::string& line : log) {
        if (line.rfind("print ", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        int row = 0, column = 0, colour = 0;
        fields >> row >> column >> colour;
        std::size_t at = line.find('"');
        std::string text = unquote(line, at);
        lines.push_back({colour, text, line.substr(at) == " nl"});
    }
    return lines;
}

std::ostream& operator<<(std::ostream& out, const Printed& p) {
    std::string shown;
    for (char c : p.text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out << p.colour << " \"" << shown << "\"" << (p.line_end ? " nl" : "");
}

}  // namespace shared_test
