#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/pc/bios_keys.h"
#include "platform/present/window_frame.h"
#include "platform/runner/pacer.h"
#include "platform/runner/script.h"
#include "platform/web/dom_keys.h"
#include "platform/web/web_folder.h"

// The page's side (web/page.js, or web/program_worker.js where the program
// runs in a worker): it queues the browser's events, paints the frame at its
// next animation frame, plays tones and wakes a sleep early when an event
// comes.
// clang-format off
EM_JS(int, web_take_event, (int* fields, double* time, char* code, char* key, int text_size), {
    var e = Module.drevinPage.takeEvent();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.a | 0;
    HEAP32[(fields >> 2) + 1] = e.b | 0;
    HEAPF64[time >> 3] = e.time || 0;
    stringToUTF8(e.code || "", code, text_size);
    stringToUTF8(e.key || "", key, text_size);
    return e.kind;
});
#ifdef DREVIN_WEB_WORKER
// In the page's worker the program blocks in the sleep itself (Atomics.wait
// on the shared control word), and the page's input ends it early.
EM_JS(void, web_sleep, (double ms), {
    Module.drevinPage.sleep(ms);
});
// Until when the page has handed over its key events, on the worker's
// clock (the page stops saying so while it is busy).
EM_JS(double, web_keys_known_until, (), {
    return Module.drevinPage.keysKnownUntil();
});
#else
EM_JS(void, web_sleep, (double ms), {
    Asyncify.handleSleep(function(wake) { Module.drevinPage.sleep(ms, wake); });
});
#endif
EM_JS(void, web_present, (const uint8_t* rgba, int width, int height, int x1, int y1, int x2, int y2), {
    Module.drevinPage.present(HEAPU8, rgba, width, height, x1, y1, x2, y2);
});
EM_JS(void, web_paint_now, (), {
    Module.drevinPage.paint();
});
EM_JS(void, web_pointer, (int visible, int x, int y), {
    Module.drevinPage.pointer(visible, x, y);
});
EM_JS(void, web_sound, (double frequency_hz, double ms), {
    Module.drevinPage.sound(frequency_hz, ms);
});
EM_JS(void, web_key_stored, (), {
    Module.drevinPage.keyStored();
});
EM_JS(void, web_notice, (const char* text), {
    Module.drevinPage.notice(UTF8ToString(text));
});
EM_JS(void, web_ended, (int status), {
    Module.drevinPage.ended(status);
});
// clang-format on

namespace pc::web {
namespace {

// The page wakes a sleep at once when input comes, so a pause sleeps to its
// end, and a quiet spin looks seldom: every wake costs the browser a task.
constexpr runner::PaceSettings page_pace() {
    runner::PaceSettings pace;
    pace.quiet_spin_look_ms = 250;
    pace.pause_sleep_ms = std::numeric_limits<double>::infinity();
    return pace;
}
// The frame goes out as every sleep begins, so none waits to be shown.
constexpr bool kNoFrameWaits = false;
constexpr int kMaxWidth = 640, kMaxHeight = 400;  // the text screen: 80 x 25 cells of 8 x 16
constexpr DirtyRect kNothing{0, 0, -1, -1};
constexpr DirtyRect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// What the page's event queue hands over (the field layout of page.js).
enum EventKind { kNoEvent = 0, kKeyDown, kKeyUp, kPointerAt, kPointerBy, kButtons, kFocusLost };
enum ModifierBit { kShift = 1, kCtrl = 2, kAlt = 4, kCapsLock = 8, kNumLock = 16, kAltGraph = 32 };

// One event of the page's queue; time is when it happened (the event's
// timeStamp, on the clock of emscripten_get_now).
struct PageEvent {
    int kind = kNoEvent;
    int fields[2] = {0, 0};
    double time = 0;
    std::string code, key;
};

// ARGB as the canvas lays out its bytes: red, green, blue, alpha.
uint32_t to_rgba(uint32_t argb) { return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16; }

bool empty(const DirtyRect& r) { return r.x2 < r.x1 || r.y2 < r.y1; }

class WebHost final : public Host {
public:
    explicit WebHost(std::optional<runner::Script> script) : start_(emscripten_get_now()), pacer_(page_pace()) {
        if (script) player_.emplace(std::move(*script));
        rgba_.resize(static_cast<size_t>(kMaxWidth) * kMaxHeight);
    }

    double now_ms() const override { return emscripten_get_now() - start_; }
    void on_look(Look what) override;
    void pause(double ms, bool wake_on_key) override;
    void sound(double frequency_hz, double ms) override { web_sound(frequency_hz, ms); }
    void bell() override { sound(runner::kBellHz, runner::kBellMs); }
    // The page counts the keys the BIOS buffer took (presses and repeats).
    void key_stored(KeyStroke) override { web_key_stored(); }
    // What standard error alone would hide (a backup that failed) goes to
    // the page's status line too.
    void notice(const std::string& text) override { web_notice(text.c_str()); }
    // The page points at its own "Restore support files" for a missing one.
    void support_file_problem(const std::string&) override {}
    // The screen the program ended on stays on the page (a text screen
    // says why it ended), painted now: the host's pixels go with it.
    void run_ended(int) override {
        present();
        web_paint_now();
    }
#ifdef DREVIN_WEB_WORKER
    double keys_known_until_ms() const override { return program_time(web_keys_known_until()); }
#endif

private:
    void take_events();
    void handle(const PageEvent& event);
    void key_went_down(const PageEvent& event);
    void key_went_up(const std::string& code, double at_ms);
    double program_time(double event_time) const;
    void release_everything();
    std::optional<double> step_due() const;
    void yield(double ms);
    void present();
    DirtyRect upload_graphics();
    void upload_text();

    double start_;
    std::optional<runner::ScriptPlayer> player_;
    double last_yield_ms_ = -1e9;
    uint64_t shown_version_ = 0;
    bool shown_anything_ = false;
    bool showing_graphics_ = false;
    present::Palette palette_{};
    std::vector<uint32_t> frame_;  // ARGB, as the window's conversions give it
    std::vector<uint32_t> rgba_;   // what the canvas shows
    int shown_pointer_[3] = {-1, -1, -1};
    runner::HeldKeys<std::string> held_;
    int buttons_ = 0;
    uint64_t events_ = 0;
    runner::Pacer pacer_;
};

void WebHost::take_events() {
    char code[64], key[64];
    for (;;) {
        PageEvent event;
        event.kind = web_take_event(event.fields, &event.time, code, key, sizeof code);
        if (event.kind == kNoEvent) return;
        event.code = code;
        event.key = key;
        handle(event);
        ++events_;
    }
}

// An event's time as program time, never later than now.
double WebHost::program_time(double event_time) const { return std::min(event_time - start_, now_ms()); }

// Every press and release of a button goes through in order, however close
// together (a touchpad tap), with the time it happened.
void WebHost::handle(const PageEvent& event) {
    const int* fields = event.fields;
    switch (event.kind) {
        case kKeyDown: return key_went_down(event);
        case kKeyUp: return key_went_up(event.code, program_time(event.time));
        // Screen pixels to the driver's column (twice x) and row.
        case kPointerAt: return mouse_move_to(2 * fields[0], fields[1]);
        case kPointerBy: return mouse_move_by(fields[0], fields[1]);
        // A person's click: a press the program has not yet seen stays down
        // until it reads the buttons, so a tap between two looks counts.
        case kButtons: return mouse_buttons_from_person(buttons_ = fields[0] & 3);
        case kFocusLost: return release_everything();
        default: return;
    }
}

// The browser's own repeats never come here (the page drops them): the
// keyboard repeats a held key itself, from when the key went down.
void WebHost::key_went_down(const PageEvent& event) {
    const int modifiers = event.fields[0];
    const KeyModifiers held{(modifiers & kShift) != 0, (modifiers & kCtrl) != 0, (modifiers & kAlt) != 0,
                            (modifiers & kCapsLock) != 0, (modifiers & kNumLock) != 0};
    const std::optional<KeyStroke> stroke =
        web::dom_keystroke(event.code, event.key, held, (modifiers & kAltGraph) != 0);
    if (!stroke) return;
    const double at = program_time(event.time);
    if (const std::optional<KeyStroke> lost = held_.went_down(event.code, *stroke)) key_up_at(*lost, at);
    key_down_at(*stroke, at);
}

void WebHost::key_went_up(const std::string& code, double at_ms) {
    if (const std::optional<KeyStroke> key = held_.went_up(code)) key_up_at(*key, at_ms);
}

// Keys and buttons let go outside the page would never come up.
void WebHost::release_everything() {
    for (const KeyStroke key : held_.release_all()) key_up(key);
    if (buttons_ != 0) mouse_set_buttons(buttons_ = 0);
}

std::optional<double> WebHost::step_due() const { return player_ ? player_->next_deadline() : std::nullopt; }

// The browser's turn: the frame goes to the page, then the browser runs its
// events, paints and wakes the program after ms (sooner on an event).
void WebHost::yield(double ms) {
    present();
    web_sleep(std::max(ms, 0.0));
    last_yield_ms_ = now_ms();
    take_events();
}

// The host sleeps only where the program spins on input; a program that
// works or pauses between its looks runs at its own pace, and a busy one
// gives the browser a turn once a frame.
void WebHost::on_look(Look what) {
    const bool spinning = pacer_.look_begins(now_ms());
    take_events();
    if (!pacer_.input_changed(runner::current_activity(events_), now_ms()) && spinning) {
        const double now = now_ms();
        yield(pacer_.spin_wake(what, now, kNoFrameWaits, step_due()) - now);
    }
    if (now_ms() - last_yield_ms_ >= pacer_.settings().frame_ms) yield(0);
    if (player_) player_->on_look(what, now_ms());
    pacer_.look_ends(now_ms());
}

void WebHost::pause(double ms, bool wake_on_key) {
    pacer_.pause_begins();
    const double end = now_ms() + (ms > 0 ? ms : 0);  // also for NaN
    for (;;) {
        take_events();
        if (player_) player_->on_pause_turn(wake_on_key, now_ms());
        if (wake_on_key) {
            keyboard_catch_up();
            if (keys_waiting() > 0) return;
        }
        const double now = now_ms();
        if (now >= end) {
            // A long run of short pauses still lets the browser in once a frame.
            if (now - last_yield_ms_ >= pacer_.settings().frame_ms) yield(0);
            return;
        }
        yield(pacer_.pause_wake(end, now, kNoFrameWaits, step_due()) - now);
    }
}

// Only what changed goes to the page, and only when something did.
void WebHost::present() {
    const int pointer[3] = {mouse_driver_present() && mouse_pointer_visible(), mouse_column() / 2, mouse_row()};
    if (!std::equal(pointer, pointer + 3, shown_pointer_)) {
        web_pointer(pointer[0], pointer[1], pointer[2]);
        std::copy(pointer, pointer + 3, shown_pointer_);
    }
    const uint64_t version = display_version();
    if (shown_anything_ && version == shown_version_) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(rgba_.data());
    if (current_mode() == VideoMode::Vga320x200) {
        const DirtyRect area = upload_graphics();
        if (!empty(area)) web_present(bytes, kScreenWidth, kScreenHeight, area.x1, area.y1, area.x2, area.y2);
    } else {
        upload_text();
        const int w = text_columns() * present::kCellWidth, h = text_rows() * present::kCellHeight;
        web_present(bytes, w, h, 0, 0, w - 1, h - 1);
    }
    shown_version_ = version;
    shown_anything_ = true;
    pacer_.presented(now_ms());
}

// The changed pixels, and the pixels in registers whose colour changed;
// everything after a change of mode.
DirtyRect WebHost::upload_graphics() {
    DirtyRect area = take_dirty_rect();
    const present::Palette palette = present::current_palette();
    if (!showing_graphics_) {
        area = kWholeScreen;
    } else if (palette != palette_) {
        std::array<bool, 256> recoloured{};
        for (size_t reg = 0; reg < recoloured.size(); ++reg) recoloured[reg] = palette[reg] != palette_[reg];
        area = present::unite(area, present::pixels_in_registers(screen_pixels(), recoloured));
    }
    palette_ = palette;
    showing_graphics_ = true;
    if (empty(area)) return kNothing;
    const uint8_t* pixels = screen_pixels();
    for (int y = area.y1; y <= area.y2; ++y) {
        const size_t row = static_cast<size_t>(y) * kScreenWidth;
        for (size_t x = static_cast<size_t>(area.x1); x <= static_cast<size_t>(area.x2); ++x) {
            rgba_[row + x] = to_rgba(palette_[pixels[row + x]]);
        }
    }
    return area;
}

// The text screen is small and changes seldom: it is drawn whole.
void WebHost::upload_text() {
    take_dirty_rect();
    showing_graphics_ = false;
    present::render_text(text_cells(), text_columns(), text_rows(), frame_);
    std::transform(frame_.begin(), frame_.end(), rgba_.begin(), to_rgba);
}

}  // namespace

// Emscripten starts with the mask 0777, so new files would get no
// permissions at all; a shell hands its programs 022.
void give_usual_umask() { umask(022); }

std::unique_ptr<Host> make_web_host(runner::HostRequest request, std::string&) {
    return std::make_unique<WebHost>(std::move(request.script));
}

int web_main(int argc, char** argv) {
    give_usual_umask();
    // Every change of the game folder, headless runs' too, ends with the
    // page's store's answer.
    const int status = runner::run_in_process(argc, argv, page_program(), &make_web_host, &make_stored_folder);
    std::fflush(nullptr);
    web_ended(status);
    return status;
}

}  // namespace pc::web
