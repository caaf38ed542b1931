// A host for tests: a manual program clock, everything the machine asks of
// it recorded, and the fatal error report answered with a key so a test can
// see how a run ends; its game folder keeps in memory what the PC changed
// (memory_folder.h). Also a scratch directory to work in, and a helper that
// runs code until the program ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "tests/platform/pc/memory_folder.h"

namespace pc::testing {

class FakeHost : public Host {
public:
    struct Sound {
        double frequency_hz, ms;
    };
    struct Pause {
        double ms;
        bool wake_on_key;
    };

    double clock_ms = 0;
    double look_step_ms = 1;  // the clock moves this much at every look
    bool answer_fatal_report = true;
    long look_limit = 1'000'000;         // then the run ends with status 3, as a script running out
    std::deque<KeyStroke> keys_to_type;  // one enters at a keyboard look while the buffer is empty
    std::function<void(Look)> on_each_look;

    std::vector<Look> looks;
    std::vector<Pause> pauses;
    std::vector<Sound> sounds;
    int bells = 0;

    double now_ms() const override { return clock_ms; }

    void on_look(Look what) override {
        looks.push_back(what);
        clock_ms += look_step_ms;
        if (static_cast<long>(looks.size()) > look_limit) throw ProgramEnd{3};
        if (on_each_look) on_each_look(what);
        if (what != Look::Keyboard || keys_waiting() != 0) return;
        if (!keys_to_type.empty()) {
            key_press(keys_to_type.front());
            keys_to_type.pop_front();
        } else if (answer_fatal_report && in_fatal_report()) {
            key_press({13, 0x1C});
        }
    }

    void pause(double ms, bool wake_on_key) override {
        pauses.push_back({ms, wake_on_key});
        clock_ms += ms;
    }
    void sound(double frequency_hz, double ms) override { sounds.push_back({frequency_hz, ms}); }
    void bell() override { ++bells; }
    void notice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

// A fresh machine on a FakeHost whose event log is kept in memory, and
// whose game folder is a MemoryFolder unless the options name one.
class FakeMachine {
public:
    // Text printed in the text modes stays off standard output unless asked.
    explicit FakeMachine(MachineOptions options = {}, bool echo_to_stdout = false) {
        log_ = open_memstream(&log_data_, &log_size_);
        if (!options.game_folder) {
            folder = std::make_shared<MemoryFolder>();
            options.game_folder = folder;
        }
        options.log = log_;
        options.echo_text_to_stdout = echo_to_stdout;
        install_host(&host, options);
    }
    ~FakeMachine() {
        std::fclose(log_);
        std::free(log_data_);
    }
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    std::vector<std::string> log_lines() {
        std::fflush(log_);
        std::vector<std::string> lines;
        std::istringstream in(std::string(log_data_, log_size_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    FakeHost host;
    std::shared_ptr<MemoryFolder> folder;  // none when the options named a folder

private:
    std::FILE* log_ = nullptr;
    char* log_data_ = nullptr;
    std::size_t log_size_ = 0;
};

// How the run ended when the code ended it, or nothing when it returned.
inline std::optional<ProgramEnd> run_until_end(const std::function<void()>& code) {
    try {
        code();
    } catch (const ProgramEnd& end) {
        return end;
    }
    return std::nullopt;
}

// The text of the last fatal error in the machine's log, or "" when none.
inline std::string last_error(FakeMachine& machine) {
    std::string found;
    for (const std::string& line : machine.log_lines()) {
        if (line.rfind("error ", 0) == 0) found = line.substr(6);
    }
    return found;
}

// Runs the code, which must end the program with the fatal error report;
// gives that error's text ("no error" when the code returned).
// The report's copy on standard error is swallowed.
inline std::string fatal_error_of(FakeMachine& machine, const std::function<void()>& code) {
    ::testing::internal::CaptureStderr();
    const auto end = run_until_end(code);
    ::testing::internal::GetCapturedStderr();
    if (!end) return "no error";
    EXPECT_EQ(end->status, 1);
    return last_error(machine);
}

// A fresh directory to work in for the test's lifetime; the old working
// directory comes back afterwards.
class ScratchDir {
public:
    ScratchDir() {
        old_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "machine-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        // A test may have taken the write bit away; give it back to clean up.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_, path_;
};

}  // namespace pc::testing
