// The window host itself. These need a display: without one they are
// skipped, unless DREVIN_REQUIRE_DISPLAY is set (the run under Xvfb), when
// a window that cannot open is a failure.
#include "platform/sdl/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "platform/pc/pc.h"
#include "platform/present/window_extras.h"
#include "platform/present/window_layout.h"
#include "platform/runner/headless_host.h"
#include "platform/sdl/sdl_window_info.h"
#include "shared/delay.h"
#include "tests/common/window_program.h"

namespace {

using test_support::push_key;
using test_support::push_text;
using test_support::read_keys_until_esc;

bool display_expected() { return std::getenv("DREVIN_REQUIRE_DISPLAY") != nullptr; }

bool display_reachable() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

#define SKIP_WITHOUT_DISPLAY()                                \
    do {                                                      \
        if (!display_reachable() && !display_expected()) {    \
            GTEST_SKIP() << "no display to open a window on"; \
        }                                                     \
    } while (0)

// Looks until the host has shown a frame after the ones already counted;
// bounded by the host's clock so a broken host fails instead of hanging.
void look_until_new_frame() {
    const uint64_t before = pc::sdl::window_info(pc::host())->frames_presented;
    const double give_up = pc::host().now_ms() + 5000;
    while (pc::sdl::window_info(pc::host())->frames_presented == before && pc::host().now_ms() < give_up) {
        pc::host().on_look(pc::Look::Tick);
    }
    ASSERT_GT(pc::sdl::window_info(pc::host())->frames_presented, before) << "no frame was presented";
}

// Lets the events of a new window (mapping, the pointer entering it) come
// and go, so they do not land in the middle of a test.
void settle() { test_support::let_the_pointer_enter(); }

// The colour the window shows in the middle of screen pixel (x, y).
uint32_t shown_colour(int x, int y) {
    const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
    const int wx = info.picture_x + (2 * x + 1) * info.picture_w / 640;
    const int wy = info.picture_y + (2 * y + 1) * info.picture_h / 400;
    return pc::sdl::window_pixel(pc::host(), wx, wy).value_or(0xDEADBEEF);
}

// Window coordinates of the middle of screen pixel (x, y).
SDL_Point window_point(int x, int y) {
    const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
    return {info.picture_x + (2 * x + 1) * info.picture_w / 640, info.picture_y + (2 * y + 1) * info.picture_h / 400};
}

void push_ctrl_key(SDL_Scancode scancode, SDL_Keycode keycode) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, scancode, keycode, KMOD_LCTRL);
    push_key(SDL_KEYUP, scancode, keycode, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
}

class WindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        pc::sdl::WindowOptions options;
        options.title = "window host test";
        options.scale = 2;
        std::string error;
        host_ = pc::sdl::make_sdl_host(options, error);
        ASSERT_TRUE(host_) << error;
        pc::install_host(host_.get(), pc::MachineOptions{.echo_text_to_stdout = false});
        settle();
    }

    void TearDown() override {
        if (!host_) return;
        host_->shutdown();
        // The machine must not keep pointing at a host that is gone.
        static std::unique_ptr<pc::Host> quiet = pc::runner::make_headless_host(pc::runner::Script{});
        pc::install_host(quiet.get(), pc::MachineOptions{.echo_text_to_stdout = false});
        host_.reset();
    }

    static void push_mouse_motion(SDL_Point at) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = at.x;
        event.motion.y = at.y;
        SDL_PushEvent(&event);
    }

    static void push_button(Uint8 button, bool down, SDL_Point at) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = at.x;
        event.button.y = at.y;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<pc::Host> host_;
};

TEST_F(WindowHost, ShowsTheScreenThroughTheDac) {
    pc::set_graphics_mode();
    pc::set_palette_register(5, 63, 32, 1);
    pc::set_palette_register(6, 0, 63, 0);
    pc::fill_box(0, 0, 319, 199, 5);
    look_until_new_frame();
    EXPECT_EQ(shown_colour(160, 100), 0xFF8204u);
    EXPECT_EQ(shown_colour(0, 0), 0xFF8204u);
    EXPECT_EQ(shown_colour(319, 199), 0xFF8204u);

    pc::set_pixel(200, 150, 6);  // a small change: only its rectangle is sent
    look_until_new_frame();
    EXPECT_EQ(shown_colour(200, 150), 0x00FF00u);
    EXPECT_EQ(shown_colour(201, 150), 0xFF8204u);

    pc::set_palette_register(5, 0, 0, 63);  // a palette change shows everywhere
    look_until_new_frame();
    EXPECT_EQ(shown_colour(160, 100), 0x0000FFu);
    EXPECT_EQ(shown_colour(200, 150), 0x00FF00u);
}

// The window's colours over a band of screen rows, the whole width.
std::vector<uint32_t> shown_band(int first_row, int last_row) {
    const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
    const int wy1 = info.picture_y + first_row * info.picture_h / 200;
    const int wy2 = info.picture_y + (last_row + 1) * info.picture_h / 200;
    std::vector<uint32_t> colours;
    for (int wy = wy1; wy < wy2; ++wy) {
        for (int wx = info.picture_x; wx < info.picture_x + info.picture_w; ++wx) {
            colours.push_back(pc::sdl::window_pixel(pc::host(), wx, wy).value_or(0xDEADBEEF));
        }
    }
    return colours;
}

void redraw_whole_window() {
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    look_until_new_frame();
}

TEST_F(WindowHost, APartialFrameLooksLikeAWholeRedraw) {
    pc::set_graphics_mode();
    for (int reg = 1; reg <= 7; ++reg) pc::set_palette_register(reg, reg * 9, 63 - reg * 9, reg * 4);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) pc::set_pixel(x, y, 1 + (x + 3 * y) % 7);
    }
    pc::fill_box(200, 61, 210, 66, 9);
    pc::mouse_service(1);
    pc::mouse_service(3);
    pc::mouse_move_to(2 * 150, 52);
    look_until_new_frame();

    pc::set_pixel(100, 51, 0);
    pc::set_palette_register(9, 63, 63, 0);  // recolours the small box only
    pc::mouse_move_to(2 * 160, 47);
    look_until_new_frame();
    const std::vector<uint32_t> partial = shown_band(40, 75);
    redraw_whole_window();
    EXPECT_EQ(shown_band(40, 75), partial);
}

TEST_F(WindowHost, TextModesShowTheirCharacters) {
    pc::set_text_position(1, 1);
    pc::print_text("##", false);
    look_until_new_frame();
    // Text cells are 8 x 8 on a 640-wide text screen: cell 1 spans screen x 0..3.
    const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
    bool inked = false;
    for (int wy = info.picture_y; wy < info.picture_y + info.picture_h / 25; ++wy) {
        for (int wx = info.picture_x; wx < info.picture_x + info.picture_w / 80; ++wx) {
            inked = inked || pc::sdl::window_pixel(pc::host(), wx, wy).value_or(0) != 0;
        }
    }
    EXPECT_TRUE(inked);
}

TEST_F(WindowHost, PointerIsDrawnOverThePictureNotIntoTheScreen) {
    pc::set_graphics_mode();
    pc::set_palette_register(5, 0, 0, 63);
    pc::fill_box(0, 0, 319, 199, 5);
    pc::mouse_service(1);
    pc::mouse_service(3);
    pc::mouse_move_to(2 * 50, 60);
    look_until_new_frame();
    const int x = pc::mouse_column() / 2, y = pc::mouse_row();  // the person's mouse may have moved it
    EXPECT_EQ(shown_colour(x, y), 0x000000u);                   // the outline at the tip
    EXPECT_EQ(shown_colour(x + 1, y + 3), 0xFFFFFFu);           // the fill
    EXPECT_EQ(shown_colour(x + 20, y), 0x0000FFu);
    EXPECT_EQ(pc::read_pixel(x + 1, y + 3), 5);

    pc::mouse_service(4);
    look_until_new_frame();
    EXPECT_EQ(shown_colour(x + 1, y + 3), 0x0000FFu);
}

// Only what the window shows asks for a frame: a hidden pointer shows
// nothing wherever the mouse goes.
TEST_F(WindowHost, AHiddenPointerThatMovesAsksForNoFrame) {
    pc::set_graphics_mode();
    pc::mouse_service(1);  // the pointer hidden, as Tavorin never shows it
    look_until_new_frame();
    const uint64_t frames = pc::sdl::window_info(pc::host())->frames_presented;
    for (int step = 1; step <= 5; ++step) {
        push_mouse_motion(window_point(40 * step, 20 * step));
        const double until = pc::host().now_ms() + 40;  // beyond a frame's time
        while (pc::host().now_ms() < until) pc::host().on_look(pc::Look::Mouse);
        EXPECT_EQ(pc::mouse_column() / 2, 40 * step);  // it moved
    }
    EXPECT_EQ(pc::sdl::window_info(pc::host())->frames_presented, frames);
}

TEST_F(WindowHost, KeysArriveOncePerPressWithTheirCodes) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    push_text("a");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, true);  // the host's own repeat
    push_text("a");
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1, KMOD_SHIFT);
    push_text("!");
    push_key(SDL_KEYUP, SDL_SCANCODE_1, SDLK_1, KMOD_SHIFT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP);
    push_key(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);

    EXPECT_EQ(pc::read_key(), "a");
    EXPECT_EQ(pc::read_key(), "!");
    EXPECT_EQ(pc::read_key(), std::string("\0\x48", 2));
    EXPECT_EQ(pc::read_key(), "\x1b");
    EXPECT_EQ(pc::read_key(), "");
}

// The keys a PC keyboard has: Right Alt is Alt where the layout types the
// key's own character with it (US), AltGr's character where it makes one
// (German "@"); Alt with keypad digits; Ctrl+Break; code page 437 text.
TEST_F(WindowHost, KeysAPcKeyboardHas) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_text("q");  // a US layout: Right Alt changes nothing
    push_key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_text("@");  // a German one: AltGr+Q
    push_key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RALT, SDLK_RALT);
    EXPECT_EQ(pc::read_key(), std::string("\0\x10", 2));
    EXPECT_EQ(pc::read_key(), "@");
    push_text("\xC3\xA9");  // "é"
    EXPECT_EQ(pc::read_key(), "\x82");

    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    for (SDL_Scancode digit : {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_8}) {
        push_key(SDL_KEYDOWN, digit, SDLK_UNKNOWN, KMOD_LALT | KMOD_NUM);
        push_key(SDL_KEYUP, digit, SDLK_UNKNOWN, KMOD_LALT | KMOD_NUM);
    }
    EXPECT_EQ(pc::read_key(), "");  // nothing until Alt goes up
    push_key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT);
    EXPECT_EQ(pc::read_key(), "\x80");

    push_ctrl_key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    EXPECT_EQ(pc::read_key(), std::string("\0\x72", 2));
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    push_text("a");
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    push_ctrl_key(SDL_SCANCODE_PAUSE, SDLK_PAUSE);  // Ctrl+Break: what was waiting is gone
    EXPECT_EQ(pc::read_key(), std::string("\0\0", 2));
    EXPECT_EQ(pc::read_key(), "");
}

TEST_F(WindowHost, AltEnterAndCtrlF10BelongToTheWindow) {
    const bool was_full = pc::sdl::window_info(pc::host())->fullscreen;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL);
    push_key(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL);
    EXPECT_EQ(pc::read_key(), "");
    EXPECT_NE(pc::sdl::window_info(pc::host())->fullscreen, was_full);
}

TEST_F(WindowHost, PointerFollowsTheHostMouseThroughTheLetterbox) {
    pc::set_graphics_mode();
    pc::mouse_service(1);  // ranges 0..640 and 0..352
    push_mouse_motion(window_point(100, 50));
    pc::mouse_service(2);
    EXPECT_EQ(pc::mouse_x, 100);
    EXPECT_EQ(pc::mouse_y, 50);
    EXPECT_EQ(pc::button_state, 0);

    push_button(SDL_BUTTON_LEFT, true, window_point(319, 199));
    pc::mouse_service(2);
    EXPECT_EQ(pc::mouse_x, 319);
    EXPECT_EQ(pc::mouse_y, 199);
    EXPECT_EQ(pc::button_state, 1);

    push_button(SDL_BUTTON_RIGHT, true, window_point(319, 199));
    push_button(SDL_BUTTON_LEFT, false, window_point(319, 199));
    pc::mouse_service(6);
    EXPECT_EQ(pc::button_state, 2);
}

// The card lies over the picture, not in the screen, and the key that
// closes it reaches neither the program nor the window.
TEST_F(WindowHost, CtrlF1ShowsTheHelpCardOverThePictureUntilAKey) {
    pc::set_graphics_mode();
    pc::set_palette_register(4, 0, 63, 0);
    pc::fill_box(0, 0, 319, 199, 4);
    look_until_new_frame();
    const pc::present::CardImage card = pc::present::render_card(pc::present::help_card_lines({}));
    const int x = (320 - card.w) / 2 + 1, y = (200 - card.h) / 2 + 1;  // inside the card, off its frame and text
    EXPECT_EQ(shown_colour(x, y), 0x00FF00u);

    push_ctrl_key(SDL_SCANCODE_F1, SDLK_F1);
    look_until_new_frame();
    EXPECT_EQ(shown_colour(x, y), 0x000080u);
    EXPECT_EQ(shown_colour(2, 2), 0x00FF00u);  // the picture around it
    EXPECT_EQ(pc::read_pixel(x, y), 4);

    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
    push_text("q");
    push_key(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q);
    look_until_new_frame();
    EXPECT_EQ(shown_colour(x, y), 0x00FF00u);
    EXPECT_EQ(pc::read_key(), "");
    EXPECT_FALSE(pc::sdl::window_info(pc::host())->fullscreen);
}

// PNG's header: the signature, then IHDR with width, height, depth and type.
std::string png_header(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(26, '\0');
    in.read(bytes.data(), 26);
    return bytes.substr(16, 10);
}

TEST_F(WindowHost, CtrlF12WritesScreenshotsUnderFreshNamesIntoTheFolder) {
    namespace fs = std::filesystem;
    const fs::path old_dir = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("window_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    pc::set_graphics_mode();
    pc::fill_box(0, 0, 319, 199, 9);
    ::testing::internal::CaptureStderr();
    push_ctrl_key(SDL_SCANCODE_F12, SDLK_F12);
    push_ctrl_key(SDL_SCANCODE_F12, SDLK_F12);
    pc::host().on_look(pc::Look::Keyboard);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir)) shots.push_back(entry.path());
    fs::current_path(old_dir);
    ASSERT_EQ(shots.size(), 2u) << errors;
    for (const fs::path& shot : shots) {
        const std::string name = shot.filename().string();
        EXPECT_TRUE(name.starts_with("drevin-shot-") && name.ends_with(".png")) << name;
        EXPECT_NE(errors.find(name), std::string::npos) << errors;
        EXPECT_EQ(png_header(shot), std::string("\0\0\x01\x40\0\0\0\xc8\x08\x03", 10)) << name;
    }
    EXPECT_EQ(pc::read_key(), "");
    fs::remove_all(dir);
}

// The window asks before it quits, and quits when the answer says so.
TEST(WindowClose, ClosingAsksFirstAndQuitsOnlyWhenTheAnswerIsQuit) {
    SKIP_WITHOUT_DISPLAY();
    std::vector<std::string> questions;
    bool answer = false;
    pc::sdl::WindowOptions options;
    options.title = "Tavorin";
    options.scale = 1;
    options.confirm_quit = [&](const std::string& question) {
        questions.push_back(question);
        SDL_Delay(300);  // the person thinks it over: the program's time stands still
        return answer;
    };
    std::string error;
    std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(options, error);
    ASSERT_TRUE(host) << error;
    pc::install_host(host.get(), pc::MachineOptions{.echo_text_to_stdout = false});
    auto close_window = [] {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&event);
    };
    close_window();
    const double before = pc::host().now_ms();
    EXPECT_NO_THROW(pc::host().on_look(pc::Look::Keyboard));
    EXPECT_LT(pc::host().now_ms() - before, 150);
    EXPECT_EQ(questions, std::vector<std::string>{"Quit Tavorin? Unsaved work is lost."});
    answer = true;
    close_window();
    int status = -1;
    try {
        pc::host().on_look(pc::Look::Keyboard);
    } catch (const pc::ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(questions.size(), 2u);
    host->shutdown();
    static std::unique_ptr<pc::Host> quiet = pc::runner::make_headless_host(pc::runner::Script{});
    pc::install_host(quiet.get(), pc::MachineOptions{.echo_text_to_stdout = false});
}

// A zoom larger than the screen would put the title bar off it.
TEST(WindowClose, AScaleLargerThanTheScreenIsBroughtDownWithANote) {
    SKIP_WITHOUT_DISPLAY();
    pc::sdl::WindowOptions options;
    options.program_name = "tavorin";
    options.scale = 16;
    std::string error;
    ::testing::internal::CaptureStderr();
    std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(options, error);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host) << error;
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    int w = 0, h = 0;
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 2; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_GetWindowSize(window, &w, &h);
    host->shutdown();
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    EXPECT_EQ(errors.rfind("tavorin: --scale 16 does not fit the screen; using --scale ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A last text screen printed after the last key stays until a key; keys
// already on their way when the program ended do not close it.
TEST(WindowClose, ALastTextScreenStaysUntilAKey) {
    SKIP_WITHOUT_DISPLAY();
    pc::sdl::WindowOptions options;
    options.title = "Tavorin";
    options.scale = 1;
    options.hold_final_text = true;
    std::string error;
    std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(options, error);
    ASSERT_TRUE(host) << error;
    pc::install_host(host.get(), pc::MachineOptions{.echo_text_to_stdout = false});
    pc::host().on_look(pc::Look::Keyboard);
    pc::print_text("DREVIN.FNT is missing", true);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);  // before the end: meant for the program
    std::atomic<bool> seen{false};
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 2; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    std::thread person([&] {
        for (int i = 0; i < 1000 && !seen; ++i) {
            seen = std::string(SDL_GetWindowTitle(window)).find("press a key to close") != std::string::npos;
            if (!seen) SDL_Delay(10);
        }
        push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    });
    host->shutdown();
    person.join();
    EXPECT_TRUE(seen);
    static std::unique_ptr<pc::Host> quiet = pc::runner::make_headless_host(pc::runner::Script{});
    pc::install_host(quiet.get(), pc::MachineOptions{.echo_text_to_stdout = false});
}

// ------------------------------------------- whole runs through the entry ----

int run_with_script(const std::string& script_text, std::function<void()> program) {
    const auto path = std::filesystem::temp_directory_path() / ("window_test_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << script_text;
    const int status = test_support::run_in_window({"--script", path.string(), "--scale", "2"}, std::move(program));
    std::filesystem::remove(path);
    return status;
}

TEST(WindowRun, ScriptKeysReachTheProgramAndAFrameAppears) {
    SKIP_WITHOUT_DISPLAY();
    std::string typed;
    uint64_t frames = 0;
    const int status = run_with_script("text hi there\nwait 50\nkey Up\nkey Esc\n", [&] {
        pc::set_graphics_mode();
        pc::fill_box(10, 10, 100, 100, 4);
        typed = read_keys_until_esc();
        frames = pc::sdl::window_info(pc::host()).value_or(pc::sdl::WindowInfo{}).frames_presented;
        pc::end_program(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(typed, std::string("hi there\0\x48", 10));
    EXPECT_GT(frames, 0u);
}

// The programs' window opens while their calibrated delay times its first
// tick; the delay still counts its polls through a whole tick, and the
// window is open when it returns.
TEST(WindowRun, TheWindowOpensWhileTheFirstTickIsTimed) {
    SKIP_WITHOUT_DISPLAY();
    int32_t loops = 0;
    bool open = false;
    const int status = run_with_script("", [&] {
        shared::reset_calibrated_delay();
        shared::calibrated_delay(0);
        loops = shared::loops_per_tick();
        open = pc::sdl::window_info(pc::host())->picture_w > 0;
        pc::end_program(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(open);
    // About 50 polls a tick, a millisecond apart; far fewer would mean the
    // opening stood in the count's way.
    EXPECT_GE(loops, 20);
}

TEST(WindowRun, ClosingTheWindowEndsTheRun) {
    SKIP_WITHOUT_DISPLAY();
    bool ran_on = false;
    const int status = run_with_script("", [&] {
        pc::set_graphics_mode();
        test_support::wait_for_the_window();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        read_keys_until_esc();
        ran_on = true;
        pc::end_program(7);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(ran_on);
}

TEST(WindowRun, ClosingTheWindowAtTheFatalErrorReportEndsLikeTheReport) {
    SKIP_WITHOUT_DISPLAY();
    const int status = run_with_script("", [] {
        test_support::wait_for_the_window();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        pc::fatal_error(pc::Error::FileNotFound);
    });
    EXPECT_EQ(status, 1);
}

}  // namespace

#ifdef DREVIN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

// A request that reaches a window the server no longer has is an X error;
// Xlib's own handler would end the whole program there.
TEST_F(WindowHost, AnXErrorDoesNotEndTheProgram) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &wm));
    if (wm.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not an X11 window";
    Display* display = wm.info.x11.display;
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XMapWindow(display, gone);  // BadWindow
    XSync(display, False);
    settle();
    SUCCEED() << "still running";
}

// Where X has the window: its size, and the colour of one of its pixels.
struct XWindow {
    Display* display = nullptr;
    Window window = 0;

    static XWindow of(SDL_Window* sdl) {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!sdl || !SDL_GetWindowWMInfo(sdl, &wm) || wm.subsystem != SDL_SYSWM_X11) return {};
        return {wm.info.x11.display, wm.info.x11.window};
    }
    pc::present::Size size() const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return {attributes.width, attributes.height};
    }
    uint32_t pixel(int x, int y) const {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xDEADBEEF;
        const auto colour = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return colour;
    }
};

bool window_manager_runs(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &left, &data);
    if (data) XFree(data);
    return count > 0;
}

// Looks until X has the window at `expected` and a frame has come since
// the window got that size (since `frames_before` when it had it already);
// false when that takes more than 5 s.
bool look_until_shown_at(const XWindow& x, pc::present::Size expected, uint64_t frames_before) {
    const auto at_size = [&] { return x.size().w == expected.w && x.size().h == expected.h; };
    const double give_up = pc::host().now_ms() + 5000;
    constexpr uint64_t kNotYet = std::numeric_limits<uint64_t>::max();
    uint64_t frames_then = at_size() ? frames_before : kNotYet;  // the frames when X had the size
    while (pc::host().now_ms() < give_up) {
        pc::host().on_look(pc::Look::Tick);
        const uint64_t frames = pc::sdl::window_info(pc::host())->frames_presented;
        if (!at_size()) {
            frames_then = kNotYet;
        } else if (frames_then == kNotYet) {
            frames_then = frames;
        } else if (frames > frames_then) {
            return true;
        }
    }
    return false;
}

// Without a window manager a request for full screen changes nothing on
// the screen, while SDL takes the window to be the desktop's size (and
// keeps that size when the request is taken back): the picture is drawn
// into the size the window really has, whole. With one, the window takes
// the whole screen, and the picture fills it.
TEST(WindowFullScreen, ThePictureFillsTheWindowAsItReallyIs) {
    SKIP_WITHOUT_DISPLAY();
    if (std::getenv("DREVIN_EXPECT_WINDOW_MANAGER")) {
        // Started beside the test: it must run before a window opens.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        for (int tries = 0; tries < 200 && !window_manager_runs(display); ++tries) SDL_Delay(50);
        const bool runs = window_manager_runs(display);
        XCloseDisplay(display);
        ASSERT_TRUE(runs) << "no window manager came";
    }
    for (const bool start_full : {false, true}) {
        SCOPED_TRACE(start_full ? "--fullscreen" : "in a window");
        pc::sdl::WindowOptions options;
        options.title = "full screen test";
        options.scale = 2;
        options.fullscreen = start_full;
        std::string error;
        std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(options, error);
        ASSERT_TRUE(host) << error;
        pc::install_host(host.get(), pc::MachineOptions{.echo_text_to_stdout = false});
        const XWindow x = XWindow::of(test_support::open_window());
        if (!x.display) GTEST_SKIP() << "not an X11 window";
        const bool managed = window_manager_runs(x.display);
        const pc::present::Size windowed = pc::present::picture_size(2, false);
        const pc::present::Size screen{DisplayWidth(x.display, DefaultScreen(x.display)),
                                       DisplayHeight(x.display, DefaultScreen(x.display))};
        pc::set_graphics_mode();
        pc::set_palette_register(1, 63, 0, 0);
        pc::set_palette_register(2, 0, 63, 0);
        pc::fill_box(0, 0, 319, 199, 1);
        pc::draw_box(0, 0, 319, 199, 2);  // the screen's edge
        bool full = start_full;
        for (int toggle = 0; toggle <= 2; ++toggle) {
            SCOPED_TRACE(toggle == 0 ? "as it opened" : "after Alt+Enter");
            const uint64_t frames_before = pc::sdl::window_info(pc::host())->frames_presented;
            if (toggle > 0) {
                push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
                push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
                full = !full;
            }
            const pc::present::Size expected = managed && full ? screen : windowed;
            ASSERT_TRUE(look_until_shown_at(x, expected, frames_before))
                << "the window is " << x.size().w << "x" << x.size().h;
            EXPECT_EQ(pc::sdl::window_info(pc::host())->fullscreen, full);
            const pc::present::Rect picture = pc::present::fit_picture(expected, false);
            const pc::sdl::WindowInfo info = *pc::sdl::window_info(pc::host());
            EXPECT_EQ((pc::present::Rect{info.picture_x, info.picture_y, info.picture_w, info.picture_h}), picture);
            const int right = picture.x + picture.w - 1, bottom = picture.y + picture.h - 1;
            EXPECT_EQ(x.pixel(picture.x, picture.y), 0x00FF00u);
            EXPECT_EQ(x.pixel(right, bottom), 0x00FF00u);
            EXPECT_EQ(x.pixel(picture.x + picture.w / 2, picture.y + picture.h / 2), 0xFF0000u);
        }
        host->shutdown();
        static std::unique_ptr<pc::Host> quiet = pc::runner::make_headless_host(pc::runner::Script{});
        pc::install_host(quiet.get(), pc::MachineOptions{.echo_text_to_stdout = false});
    }
}

// SDL puts back the error handler it found as it closes the display, and
// errors still on their way then (a request to a window just destroyed) meet
// that handler: it must still be ours, not Xlib's, which ends the process.
TEST(WindowStart, AfterTheWindowClosesAnXErrorStillDoesNotEndTheProcess) {
    if (!display_expected()) GTEST_SKIP() << "only in the run under Xvfb";
    EXPECT_EXIT(
        {
            std::string error;
            std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(pc::sdl::WindowOptions{}, error);
            if (!host) std::exit(3);
            host.reset();
            Display* display = XOpenDisplay(nullptr);
            if (!display) std::exit(4);
            const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            XDestroyWindow(display, gone);
            XMapWindow(display, gone);  // BadWindow
            XSync(display, False);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A display number no X server uses here.
int free_display_number() {
    for (int n = 231; n < 300; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (!std::filesystem::exists(socket) && !std::filesystem::exists(lock)) return n;
    }
    return -1;
}

// An X server that is busy at first: its socket is there but refuses the
// first tries (a socket bound and never listening); the server comes 0.3 s
// later and takes its place. DISPLAY names it meanwhile.
class WindowOnALateDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_expected()) GTEST_SKIP() << "only in the run under Xvfb";
        const int number = free_display_number();
        ASSERT_GE(number, 0);
        const std::string display = ":" + std::to_string(number);
        const std::string socket_path = "/tmp/.X11-unix/X" + std::to_string(number);
        refusing_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(refusing_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
        ASSERT_EQ(::bind(refusing_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        const std::string command =
            "sleep 0.3; exec Xvfb " + display + " -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1";
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        old_display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", display.c_str(), 1);
    }

    void TearDown() override {
        if (server_ <= 0) return;
        setenv("DISPLAY", old_display_.c_str(), 1);
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        ::close(refusing_);
    }

    int refusing_ = -1;
    pid_t server_ = -1;
    std::string old_display_;
};

// The window that opens at a later try is still the plain software picture.
TEST_F(WindowOnALateDisplay, GetsThePlainPicture) {
    pc::sdl::WindowOptions options;
    options.scale = 1;
    std::string error;
    std::unique_ptr<pc::Host> host = pc::sdl::make_sdl_host(options, error);
    std::string renderer = "none";
    if (host) {
        SDL_RendererInfo info;
        SDL_Renderer* shown = SDL_GetRenderer(SDL_GetWindowFromID(1));
        for (Uint32 id = 2; !shown && id < 16; ++id) shown = SDL_GetRenderer(SDL_GetWindowFromID(id));
        if (shown && SDL_GetRendererInfo(shown, &info) == 0) renderer = info.name;
        host->shutdown();
        host.reset();
    }
    EXPECT_EQ(renderer, "software") << error;
}

// A program's window that takes longer to open than the tick its
// calibrated delay counts: the tick waits for it, with the program's clock
// standing still, so the delay returns with the window open and its count
// whole.
TEST_F(WindowOnALateDisplay, IsOpenBeforeTheFirstTickEnds) {
    int32_t loops = 0;
    bool open = false;
    const int status = test_support::run_in_window({"--scale", "1"}, [&] {
        shared::reset_calibrated_delay();
        shared::calibrated_delay(0);
        loops = shared::loops_per_tick();
        open = pc::sdl::window_info(pc::host())->picture_w > 0;
        pc::end_program(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(open);
    EXPECT_GE(loops, 20);
}

}  // namespace
#endif
