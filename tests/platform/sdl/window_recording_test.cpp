// --record through the whole entry, with host events pushed into a real
// window: what reaches the program is what the recording says. Needs a
// display; skipped without one unless DREVIN_REQUIRE_DISPLAY is set.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/sdl/sdl_window_info.h"
#include "tests/common/window_program.h"

namespace {

namespace fs = std::filesystem;

bool display_at_hand() {
    return std::getenv("DREVIN_REQUIRE_DISPLAY") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

void tap(SDL_Scancode scancode, SDL_Keycode keycode, const char* text = nullptr, uint16_t mod = 0) {
    test_support::push_key(SDL_KEYDOWN, scancode, keycode, mod);
    if (text) test_support::push_text(text);
    test_support::push_key(SDL_KEYUP, scancode, keycode, mod);
}

// A press and release of the right button on the middle of screen pixel
// (x, y); what each read of the buttons saw goes into seen, as a step.
void right_click_at(int x, int y, std::vector<std::string>& seen) {
    const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
    for (bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_RIGHT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = info.picture_x + (2 * x + 1) * info.picture_w / 640;
        event.button.y = info.picture_y + (2 * y + 1) * info.picture_h / 400;
        SDL_PushEvent(&event);
        pc::mouse_service(6);  // the program reads the buttons after each
        static constexpr const char* kButtons[] = {"none", "left", "right", "both"};
        seen.push_back("mouse " + std::to_string(pc::mouse_column()) + " " + std::to_string(pc::mouse_row()) + " " +
                       kButtons[pc::button_state & 3]);
    }
}

class WindowRecording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_at_hand()) GTEST_SKIP() << "no display to open a window on";
        dir_ = fs::temp_directory_path() / ("window_recording_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(std::vector<std::string> words, std::function<void()> program) {
        words.insert(words.end(), {"--record", record_path(), "--scale", "2"});
        return test_support::run_in_window(std::move(words), std::move(program));
    }

    std::string record_path() const { return (dir_ / "rec.txt").string(); }

    // The recording's steps, without its look counts and comments.
    std::vector<std::string> recorded_steps() const {
        std::ifstream in(record_path());
        std::vector<std::string> steps;
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("looks ") && !line.starts_with("#")) steps.push_back(line);
        }
        return steps;
    }

    fs::path dir_;
};

// The window's own Alt+Enter is no key of the program's, and none of the
// recording's; the mouse is there as each read of the program saw it.
TEST_F(WindowRecording, ThePersonsKeysAndClicksBecomeScriptSteps) {
    std::string typed;
    std::vector<std::string> seen;
    const int status = run({}, [&] {
        pc::set_graphics_mode();
        pc::mouse_service(1);
        test_support::let_the_pointer_enter();
        right_click_at(100, 50, seen);
        tap(SDL_SCANCODE_A, SDLK_a, "a");
        tap(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, KMOD_LALT);
        tap(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, KMOD_LALT);
        tap(SDL_SCANCODE_UP, SDLK_UP);
        tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        typed = test_support::read_keys_until_esc();
        pc::end_program(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(typed, std::string("a\0\x48", 3));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "mouse 200 50 none");
    EXPECT_EQ(recorded_steps(), (std::vector<std::string>{seen[0], seen[1], "press a", "press Up", "press Esc"}));
}

// A script replayed in the window comes first in the recording, so the
// recording alone replays the whole session.
TEST_F(WindowRecording, AReplayedScriptComesFirst) {
    const std::string script = (dir_ / "steps.txt").string();
    std::ofstream(script) << "text ok\n";
    std::string typed;
    const int status = run({"--script", script}, [&] {
        typed += pc::read_key();
        while (typed.size() < 2 && pc::host().now_ms() < 10000) typed += pc::read_key();
        tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        typed += test_support::read_keys_until_esc();
        pc::end_program(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(typed, "ok");
    EXPECT_EQ(recorded_steps(), (std::vector<std::string>{"key o", "key k", "press Esc"}));
}

TEST_F(WindowRecording, ARecordingThatCannotBeCreatedStopsTheRunWithStatusTwo) {
    bool ran = false;
    const std::string missing = (dir_ / "no folder" / "rec.txt").string();
    EXPECT_EQ(test_support::run_in_window({"--record", missing}, [&] { ran = true; }), 2);
    EXPECT_FALSE(ran);
}

}  // namespace
