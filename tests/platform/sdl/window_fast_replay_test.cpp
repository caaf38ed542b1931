// --fast-replay through the whole entry in a real window: the script runs on
// the virtual clock (a minute of program time passes at once), the title
// says how far it is, and the person's keys typed meanwhile come after the
// script's, in order, and in the recording after them. Needs a display;
// skipped without one unless DREVIN_REQUIRE_DISPLAY is set.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "tests/common/window_program.h"

namespace {

namespace fs = std::filesystem;

bool display_at_hand() {
    return std::getenv("DREVIN_REQUIRE_DISPLAY") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

void tap(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
    test_support::push_key(SDL_KEYDOWN, scancode, keycode);
    test_support::push_text(text);
    test_support::push_key(SDL_KEYUP, scancode, keycode);
}

std::string window_title() {
    SDL_Window* window = test_support::open_window();
    return window ? SDL_GetWindowTitle(window) : "";
}

class WindowFastReplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_at_hand()) GTEST_SKIP() << "no display to open a window on";
        dir_ = fs::temp_directory_path() / ("window_fast_replay_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(WindowFastReplay, ReplaysOnTheVirtualClockAndHandsThePersonsKeysOverAfterIt) {
    const std::string script = (dir_ / "steps.txt").string();
    std::ofstream(script) << "wait 60000\ntext ok\n";
    const std::string record = (dir_ / "rec.txt").string();
    std::string typed, title_during, title_after;
    double program_ms = 0;
    std::chrono::steady_clock::duration took{};
    const int status =
        test_support::run_in_window({"--script", script, "--fast-replay", "--record", record, "--scale", "2"}, [&] {
            const auto began = std::chrono::steady_clock::now();
            // The person types while the replay runs.
            tap(SDL_SCANCODE_X, SDLK_x, "x");
            tap(SDL_SCANCODE_Y, SDLK_y, "y");
            typed += pc::read_key();
            title_during = window_title();
            while (typed.size() < 2 && pc::host().now_ms() < 120'000) typed += pc::read_key();
            program_ms = pc::host().now_ms();
            took = std::chrono::steady_clock::now() - began;
            const double give_up = pc::host().now_ms() + 10'000;
            while (typed.size() < 4 && pc::host().now_ms() < give_up) typed += pc::read_key();
            title_after = window_title();
            pc::end_program(0);
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(typed, "okxy");
    EXPECT_GE(program_ms, 60'000);
    // A minute of the program's time passed in far less of the world's.
    const double took_ms = std::chrono::duration<double, std::milli>(took).count();
    EXPECT_LT(took_ms, program_ms / 2);
    EXPECT_NE(title_during.find(" - replaying\u2026 0 of 3"), std::string::npos) << title_during;
    EXPECT_EQ(title_after.find("replaying"), std::string::npos) << title_after;

    // The recording replays the same: the script, then the person.
    std::ifstream in(record);
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("looks ") && !line.starts_with("#")) steps.push_back(line);
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 60000", "key o", "key k", "press x", "press y"}));
}

TEST_F(WindowFastReplay, NeedsTheWindowAndAScript) {
    const std::string script = (dir_ / "steps.txt").string();
    std::ofstream(script) << "key a\n";
    bool ran = false;
    EXPECT_EQ(test_support::run_in_window({"--fast-replay"}, [&] { ran = true; }), 2);
    EXPECT_EQ(test_support::run_in_window({"--fast-replay", "--headless", "--script", script}, [&] { ran = true; }), 2);
    EXPECT_FALSE(ran);
}

}  // namespace
