// Recorded sessions of both programs, replayed headless: each session is a
// script whose opening comment lines say which program runs it, with what
// options, and what it must leave: the exit status, the hash of the screen
// dump and every file of the game folder with its size and hash. Scripts
// skip comment lines, so the file itself is the script that is played.
//
// To record a new session, write its "# program:" line and steps, then run
// this test with DREVIN_GOLDEN_RECORD=1: it writes what the run left into
// the session's expectation lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/text_lines.h"
#include "kolvane/kolvane.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"
#include "state/folder_record.h"
#include "support/support_files.h"
#include "tavorin/tavorin.h"

namespace fs = std::filesystem;

namespace {

struct Session {
    std::string name;  // the file's stem
    fs::path path;
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

std::vector<Session> all_sessions() {
    std::vector<Session> sessions;
    for (const auto& entry : fs::directory_iterator(DREVIN_GOLDEN_SESSIONS)) {
        if (entry.path().extension() == ".script") sessions.push_back({entry.path().stem().string(), entry.path()});
    }
    std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) { return a.name < b.name; });
    return sessions;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// "SIZE HASH" of a file, as the expectation lines give it.
std::string size_and_hash(const fs::path& path) {
    std::string error;
    const auto hashed = state::hash_file(path.string(), error);
    if (!hashed) return "unreadable: " + error;
    return std::to_string(hashed->size) + " " + hex(hashed->hash);
}

constexpr std::string_view kExpectation = "# expect ";

// What a session's header asks for, and what a run left, as the lines the
// session keeps ("# expect status 0", "# expect dump SIZE HASH",
// "# expect file NAME SIZE HASH", the files sorted by name).
struct Header {
    std::string program;
    std::vector<std::string> options;
    std::vector<std::string> expected;
};

Header read_header(const std::string& text) {
    Header header;
    for (std::string_view line : formats::split_lines(text)) {
        if (line.starts_with("# program: ")) header.program = line.substr(11);
        if (line.starts_with("# options: ")) {
            for (std::string_view word : formats::split_words(line.substr(11))) header.options.emplace_back(word);
        }
        if (line.starts_with(kExpectation)) header.expected.emplace_back(line);
    }
    return header;
}

class GoldenSession : public ::testing::TestWithParam<Session> {
protected:
    void SetUp() override {
        game_ = fresh_dir("golden_game_");
        work_ = fresh_dir("golden_work_");
        std::ostringstream report;
        ASSERT_EQ(support::install_support_files(game_.string(), report), 0) << report.str();
        old_cwd_ = fs::current_path();
        fs::current_path(game_);
    }
    void TearDown() override {
        if (!old_cwd_.empty()) fs::current_path(old_cwd_);
        std::error_code ignored;
        fs::remove_all(game_, ignored);
        fs::remove_all(work_, ignored);
    }

    // Plays the session and gives back its expectation lines as this run
    // left them.
    std::vector<std::string> play(const Header& header, const fs::path& script) {
        const fs::path dump = work_ / "run.dump";
        std::vector<std::string> args = {header.program,  "--headless", "--script",
                                         script.string(), "--dump",     dump.string()};
        args.insert(args.end(), header.options.begin(), header.options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool tavorin = header.program == "tavorin";
        const pc::runner::Program program = tavorin ? pc::runner::Program{"tavorin", "Tavorin", tavorin::main_routine}
                                                    : pc::runner::Program{"kolvane", "Kolvane", kolvane::main_routine};
        const int status =
            pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(), program, &pc::sdl::make_window_host);

        std::vector<std::string> left = {std::string(kExpectation) + "status " + std::to_string(status),
                                         std::string(kExpectation) + "dump " + size_and_hash(dump)};
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(game_)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            left.push_back(std::string(kExpectation) + "file " + file.filename().string() + " " + size_and_hash(file));
        }
        return left;
    }

    fs::path game_, work_, old_cwd_;

private:
    static fs::path fresh_dir(const char* stem) {
        std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }
};

// The session's text with its expectation lines replaced by `left`, put
// after the program and options lines.
std::string recorded(const std::string& text, const std::vector<std::string>& left) {
    std::string out;
    bool placed = false;
    for (std::string_view line : formats::split_lines(text)) {
        if (line.starts_with(kExpectation)) continue;
        const bool header = line.starts_with("# program: ") || line.starts_with("# options: ");
        if (!header && !placed) {
            for (const std::string& expectation : left) out += expectation + "\n";
            placed = true;
        }
        out += std::string(line) + "\n";
    }
    return out;
}

TEST_P(GoldenSession, ReplaysToItsFilesDumpAndStatus) {
    const std::string text = slurp(GetParam().path);
    const Header header = read_header(text);
    ASSERT_TRUE(header.program == "tavorin" || header.program == "kolvane") << "no \"# program:\" line";
    const std::vector<std::string> left = play(header, GetParam().path);
    if (getenv("DREVIN_GOLDEN_RECORD") != nullptr) {
        std::ofstream(GetParam().path, std::ios::binary) << recorded(text, left);
        return;
    }
    ASSERT_FALSE(header.expected.empty()) << "not recorded yet: run with DREVIN_GOLDEN_RECORD=1";
    EXPECT_EQ(left, header.expected);
}

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenSession, ::testing::ValuesIn(all_sessions()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
