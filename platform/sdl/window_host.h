// The window host's inner workings, shared by its source files: the window
// and its renderer, the pacing of frames and of idle waits, and the input
// that turns host events into PC keys and mouse moves.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/runner/spin_watch.h"
#include "platform/script.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window_info.h"
#include "platform/sdl/session_recorder.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/window_layout.h"
#include "platform/sdl/window_sound.h"

namespace pc::window {

struct PointerState {
    bool visible = false;
    int column = 0, row = 0;
    bool operator==(const PointerState&) const = default;
};

// What changes when input comes or is taken; a look that sees none of it
// changed may be a spin. The display is left out on purpose: a dialog that
// steps its pulse colour at every keyboard poll still only waits for a key.
struct Activity {
    uint64_t keys_taken = 0;
    int keys_waiting = 0;
    uint64_t events = 0;
    int mouse_column = 0, mouse_row = 0;  // a script's mouse steps
    bool operator==(const Activity&) const = default;
};

class SdlHost final : public Host {
public:
    explicit SdlHost(const WindowOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool open(std::string& error);

    double now_ms() const override;
    void on_look(Look what) override;
    void pause(double ms, bool wake_on_key) override;
    void sound(double frequency_hz, double ms) override;
    void bell() override;
    void shutdown() override;
    void key_stored(KeyStroke key) override;

    WindowInfo info() const;
    std::optional<uint32_t> pixel_at(int wx, int wy);

private:
    bool start_video(std::string& error);
    bool start_recording(std::string& error);

    // Window and frames (window_host.cpp).
    void close_window();
    Size output_size() const;
    Rect picture_rect() const;
    bool frame_wanted() const;
    void present_if_due();
    void present();
    bool can_redraw_part(const Rect& picture) const;
    void redraw_all(const Rect& picture);
    void redraw_part(const Rect& picture, const DirtyRect& changed);
    DirtyRect upload_picture();
    DirtyRect upload_graphics(const DirtyRect& dirty);
    DirtyRect upload_text();
    bool ensure_texture(int w, int h);
    void draw_pointer(const Rect& picture);
    bool input_changed();
    double next_wake() const;
    double spin_wake(Look what) const;
    void wait_for_events(double until_ms);

    // Input (window_input.cpp).
    void pump_events();
    void end_if_closed();
    void handle(const SDL_Event& event);
    void handle_window(const SDL_WindowEvent& event);
    void handle_key_down(const SDL_KeyboardEvent& event);
    void handle_key_up(const SDL_KeyboardEvent& event);
    void handle_text(const char* text);
    void handle_motion(const SDL_MouseMotionEvent& event);
    void handle_button(const SDL_MouseButtonEvent& event);
    void press(SDL_Scancode scancode, KeyStroke key);
    // The person's input reaching the machine (the recording takes what the
    // program sees of it at its looks).
    void send_key_down(KeyStroke key);
    void send_key_up(KeyStroke key);
    void send_key_press(KeyStroke key);
    void send_buttons(int mask);
    void send_pointer_to(ScreenPoint point);
    void send_pointer_by(int dx, int dy);
    void record_progress();
    void release_held_keys();
    void toggle_fullscreen();
    void toggle_capture();
    void move_pointer_to(int wx, int wy);
    void update_title();

    WindowOptions options_;
    std::optional<ScriptPlayer> player_;
    std::optional<SessionRecorder> recorder_;
    bool script_recorded_done_ = false;
    std::chrono::steady_clock::time_point start_;

    bool video_ready_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_texture_ = nullptr;
    SDL_Texture* pointer_texture_ = nullptr;
    int texture_w_ = 0, texture_h_ = 0;
    bool keeps_last_frame_ = false;

    // What the last frame showed.
    uint64_t shown_version_ = 0;
    PointerState shown_pointer_;
    Rect shown_picture_;
    bool showing_graphics_ = false;
    bool window_dirty_ = true;
    double last_present_ms_ = -1e9;
    uint64_t frames_ = 0;
    Palette palette_{};
    std::vector<Argb> frame_;

    // Pacing: the host sleeps only while the program spins on input.
    SpinWatch spin_;
    Activity last_activity_;
    uint64_t events_ = 0;
    double last_input_ms_ = -1e9;
    // The program's looks at the keyboard or the mouse so far, and whether
    // a key stored now is first seen at the latest of them (else the next).
    uint64_t input_looks_ = 0;
    bool keys_seen_now_ = false;
    bool in_player_turn_ = false;  // the script player is handing over its input

    // Input.
    struct HeldKey {
        SDL_Scancode scancode;
        KeyStroke key;
    };
    // A key went down that types a character; its text event comes next.
    struct PendingText {
        SDL_Scancode scancode;
        uint8_t scan;
        bool repeat;    // the host's own repeat: its text is dropped
        bool released;  // the key came up before its text arrived
    };
    std::vector<HeldKey> held_;
    std::optional<PendingText> pending_;
    int buttons_ = 0;
    bool captured_ = false;
    bool host_cursor_hidden_ = false;
    bool quit_requested_ = false;

    std::unique_ptr<Speaker> speaker_;
};

}  // namespace pc::window
