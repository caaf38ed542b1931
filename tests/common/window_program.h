// What the window tests share: host events pushed into SDL's queue as a
// person's keys, and a test program run through the whole entry in a window.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/runner/host_main.h"
#include "platform/sdl/window_host.h"

namespace test_support {

inline void push_key(SDL_EventType type, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod = 0,
                     bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

inline void push_text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// The window the host has open, whatever its number.
inline SDL_Window* open_window() {
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

inline bool pointer_over(SDL_Window* window) {
    int px = 0, py = 0, x = 0, y = 0, w = 0, h = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return px >= x && px < x + w && py >= y && py < y + h;
}

// The programs' window opens while the program starts, and the program's
// first pause or look at its input waits until it has: a test program that
// reaches into SDL itself waits so first.
inline void wait_for_the_window() { pc::host().pause(0, false); }

// A window that opens under the X server's pointer is told so by an event
// of its own, a motion to where the pointer is, at a moment the server
// chooses: a loaded machine delivers it late. Waits until it has come and
// been handled, so it cannot land among a test's own mouse events and move
// the pointer they put somewhere else.
inline void let_the_pointer_enter() {
    wait_for_the_window();
    SDL_Window* window = open_window();
    if (!window) return;
    const double give_up = pc::host().now_ms() + 5000;
    while (pointer_over(window) && SDL_GetMouseFocus() != window && pc::host().now_ms() < give_up) {
        pc::host().on_look(pc::Look::Tick);
    }
}

// Reads keys until Esc (or gives up after a while of real time).
inline std::string read_keys_until_esc() {
    std::string typed;
    const double give_up = pc::host().now_ms() + 10000;
    while (pc::host().now_ms() < give_up) {
        const std::string key = pc::read_key();
        if (key == "\x1b") return typed;
        typed += key;
    }
    return typed + "<gave up>";
}

// Runs `program` as "window-test" with these host options, through the same
// entry as the real programs; its exit status.
inline int run_in_window(std::vector<std::string> options, std::function<void()> program) {
    static std::function<void()> running;
    running = std::move(program);
    options.insert(options.begin(), "window-test");
    std::vector<char*> argv;
    for (std::string& word : options) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pc::runner::Program info{"window-test", "window test", [] { running(); }};
    return pc::runner::run_in_process(static_cast<int>(options.size()), argv.data(), info, &pc::sdl::make_window_host);
}

}  // namespace test_support
