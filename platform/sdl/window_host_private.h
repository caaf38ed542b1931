// The window host's inner workings, shared by its source files: the window
// and its renderer, the pacing of frames and of idle waits, and the input
// that turns host events into PC keys and mouse moves.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bios_keys.h"
#include "platform/pc/host.h"
#include "platform/present/window_extras.h"
#include "platform/present/window_frame.h"
#include "platform/present/window_layout.h"
#include "platform/runner/pacer.h"
#include "platform/runner/script.h"
#include "platform/sdl/sdl_window_info.h"
#include "platform/sdl/session_recorder.h"
#include "platform/sdl/window_host.h"
#include "platform/sdl/window_journal.h"
#include "platform/sdl/window_sound.h"

namespace pc::sdl {

// SDL's handles, each freed by its owner.
struct SdlFree {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowHandle = std::unique_ptr<SDL_Window, SdlFree>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlFree>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlFree>;

struct PointerState {
    bool visible = false;
    int column = 0, row = 0;
    bool operator==(const PointerState&) const = default;
};

class SdlHost final : public Host {
public:
    explicit SdlHost(const WindowOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window; with open_while_the_program_starts and a display
    // named, it opens on a thread of its own while the program starts (the
    // program's first tick, which it times), and a failure ends the run at
    // the program's first look that needs the window.
    bool open(std::string& error);

    double now_ms() const override;
    void on_look(Look what) override;
    void pause(double ms, bool wake_on_key) override;
    void sound(double frequency_hz, double ms) override;
    void bell() override;
    void shutdown() override;
    void run_ended(int status) override { ended_status_ = status; }
    std::optional<std::string> default_backup_folder() const override { return options_.backup_folder; }
    void key_stored(KeyStroke key) override;
    // In the title for a few seconds: a desktop launch shows no standard error.
    void notice(const std::string& text) override { show_title_note(text); }

    WindowInfo info() const;
    std::optional<uint32_t> pixel_at(int wx, int wy);

private:
    bool start_video(std::string& error);
    int window_scale() const;
    std::string program_name() const;
    bool start_recording(std::string& error);

    // Window and frames (window_host.cpp).
    bool open_window(std::string& error);
    void window_opened();
    bool opening() const { return opening_ != nullptr; }
    bool opened_meanwhile() const;
    bool finish_opening(std::string& error);
    void finish_opening_or_end();
    void look_while_opening(Look what);
    void first_look(Look what);
    void close_window(int status_if_the_display_goes);
    present::Size output_size() const;
    present::Size drawing_size() const;
    present::Rect picture_rect() const;
    bool frame_wanted() const;
    void present_if_due();
    void present();
    bool can_redraw_part(const present::Rect& picture) const;
    void redraw_all(const present::Rect& picture);
    void redraw_part(const present::Rect& picture, const DirtyRect& changed);
    DirtyRect upload_picture();
    DirtyRect upload_graphics(const DirtyRect& dirty);
    DirtyRect upload_text();
    bool ensure_texture(int w, int h);
    void draw_pointer(const present::Rect& picture);
    std::optional<double> step_due() const;
    void wait_for_events(double until_ms);

    // Input (window_input.cpp).
    void pump_events();
    void end_if_closed();
    void handle(const SDL_Event& event);
    void handle_window(const SDL_WindowEvent& event);
    void take_real_size(const SDL_Event& event);
    void handle_key_down(const SDL_KeyboardEvent& event);
    void handle_key_up(const SDL_KeyboardEvent& event);
    void handle_text(const char* text);
    void handle_motion(const SDL_MouseMotionEvent& event);
    void handle_button(const SDL_MouseButtonEvent& event);
    void press(SDL_Scancode scancode, KeyStroke key);
    bool handle_bios_key(SDL_Scancode scancode, uint16_t modifiers);
    void type_text_that_never_came();
    // The window's own keys; true when the key was one of them.
    bool handle_window_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers);
    // Closing the window (window_question.cpp).
    void close_requested();
    bool person_confirms_quit();
    bool ask_in_window(const std::string& question);
    std::optional<bool> answer_to(const SDL_Event& event);
    void draw_question(const present::Rect& picture);
    // The person's input reaching the machine (the recording takes what the
    // program sees of it at its looks).
    void send_key_down(KeyStroke key);
    void send_key_up(KeyStroke key);
    void send_key_press(KeyStroke key);
    void send_buttons(int mask);
    void send_pointer_to(present::ScreenPoint point);
    void send_pointer_by(int dx, int dy);
    void record_progress();
    void release_held_keys();
    void toggle_fullscreen();
    void toggle_capture();
    void move_pointer_to(int wx, int wy);
    void update_title();
    void show_title_note(const std::string& note);

    // The fast replay (window_replay.cpp): the script on the virtual clock,
    // the person's input held until it ends.
    void fast_replay_look(Look what);
    std::optional<double> fast_replay_pause(double ms, bool wake_on_key);
    void take_replay_turn(Look what, bool in_pause);
    void fast_replay_between_steps();
    void hold_events();
    void end_fast_replay();
    double next_virtual_stop(double end) const;

    // The help card, screenshots and the last text screen (window_desktop.cpp).
    void take_screenshot();
    void toggle_help();
    void draw_help(const present::Rect& picture);
    bool ends_on_text_to_read() const;
    void hold_final_text_screen();

    WindowOptions options_;
    std::optional<runner::ScriptPlayer> player_;
    std::optional<SessionRecorder> recorder_;
    std::shared_ptr<state::SessionJournal> journal_;
    std::optional<int> ended_status_;
    bool script_recorded_done_ = false;
    std::chrono::steady_clock::time_point start_;

    // While the window opens on its own thread: the thread, and once it is
    // done (opening_done_) the error it ended with, empty when it opened.
    // Until it is taken, nothing here touches SDL or the members the
    // opening sets (video_ready_ to real_size_).
    SDL_Thread* opening_ = nullptr;
    std::atomic<bool> opening_done_ = false;
    std::string opening_error_;
    bool looked_ = false;         // the program has looked or paused
    bool window_failed_ = false;  // it did not open
    // Program time by which the window must be open: the end of the tick
    // the calibrated delay counts.
    double opening_deadline_ms_ = std::numeric_limits<double>::infinity();

    bool video_ready_ = false;
    // Declared in the order they are made, so they are freed in reverse.
    WindowHandle window_;
    RendererHandle renderer_;
    TextureHandle picture_texture_;
    TextureHandle pointer_texture_;
    TextureHandle help_texture_;
    int texture_w_ = 0, texture_h_ = 0;
    bool keeps_last_frame_ = false;
    // The size the window really has on the screen, where X tells it.
    std::optional<present::Size> real_size_;

    // What the last frame showed.
    uint64_t shown_version_ = 0;
    PointerState shown_pointer_;
    present::Rect shown_picture_;
    bool showing_graphics_ = false;
    bool window_dirty_ = true;
    uint64_t frames_ = 0;
    present::Palette palette_{};
    std::vector<present::Argb> frame_;

    // Pacing: the host sleeps only while the program spins on input.
    runner::Pacer pacer_;
    uint64_t events_ = 0;
    // The program's looks at the keyboard or the mouse so far, and whether
    // a key stored now is first seen at the latest of them (else the next).
    uint64_t input_looks_ = 0;
    bool keys_seen_now_ = false;
    bool in_player_turn_ = false;  // the script player is handing over its input

    // Input.
    // A key went down that types a character; its text event comes next.
    struct PendingText {
        SDL_Scancode scancode;
        uint8_t scan;
        bool drop_text;  // the host's own repeat, or a key the PC takes as a stroke
        bool released;   // the key came up before its text arrived
        std::optional<KeyStroke> without_text = std::nullopt;  // what the key gives when no text comes
        // Right Alt was down: text that is the key's own character (a layout
        // without AltGr there) means Alt+key, which is without_text.
        bool right_alt = false;
        SDL_Keycode keycode = SDLK_UNKNOWN;
        PcKey key = {};
    };
    runner::HeldKeys<SDL_Scancode> held_;
    std::optional<PendingText> pending_;
    int buttons_ = 0;
    bool captured_ = false;
    bool host_cursor_hidden_ = false;
    bool quit_requested_ = false;
    bool asking_to_quit_ = false;
    bool close_again_quits_ = false;  // the question could not be shown: the next close ends
    // The question over the picture while it asks; program time stands
    // still meanwhile: now_ms() leaves out the time it was up.
    TextureHandle question_texture_;
    present::QuestionCard question_;
    std::chrono::steady_clock::duration time_stood_still_{};

    // The help card over the picture; the key that closes it goes nowhere.
    bool help_shown_ = false;
    int help_w_ = 0, help_h_ = 0;  // the card, in screen pixels
    // A note in the title (a screenshot's name) until this program time.
    std::string title_note_;
    double title_note_until_ms_ = 0;
    // What the screen showed when the program last took a key: text printed
    // after it has not been answered yet.
    uint64_t keys_seen_ = 0;
    uint64_t display_version_at_key_ = 0;

    std::unique_ptr<Speaker> speaker_;

    // The fast replay: the program clock while it lasts, the person's
    // events that wait for its end, and when the window last showed it.
    bool replaying_fast_ = false;
    double virtual_ms_ = 0;
    std::vector<SDL_Event> held_events_;
    std::chrono::steady_clock::time_point replay_shown_{};
};

}  // namespace pc::sdl
