#include <SDL_syswm.h>
#include <netdb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <utility>

#include "platform/runner/no_window_advice.h"
#include "platform/sdl/window_host_private.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace pc::sdl {

namespace {
// The window takes in its events only as it wakes, so a pause wakes once a
// frame; a spin looks as often whether or not it is quiet.
constexpr runner::PaceSettings kWindowPace{};

// A hidden pointer shows nothing, wherever the mouse is.
PointerState current_pointer() {
    if (!mouse_driver_present() || !mouse_pointer_visible()) return {};
    return {true, mouse_column(), mouse_row()};
}

constexpr DirtyRect kNothing{0, 0, -1, -1};
constexpr DirtyRect kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

SDL_Rect to_sdl(const present::Rect& r) { return {r.x, r.y, r.w, r.h}; }

// The window's own 32-bit layout when it has one, so the zoom is a plain
// stretch without a conversion; RGB888 lays out its pixels as ARGB8888 does.
Uint32 picture_format(SDL_Window* window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
}

// What the window asks of SDL. SDL_Quit forgets every hint, so they are
// given again before each start.
void ask_for_plain_video(bool driver_named) {
    // No GPU needed: the software renderer on a plain window surface is
    // cheapest for a 320 x 200 picture. The environment may still ask for
    // another renderer (SDL_RENDER_DRIVER).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an editor left alone may let it come
    // Closing the window asks first; only a signal (Ctrl+C) quits at once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (driver_named) return;
    // Only the drivers that show something: SDL would otherwise fall back to
    // an invisible one when there is no display, which is no window for a
    // person. SDL_VIDEODRIVER may still ask for it.
    // Wayland only where a compositor is named: trying it elsewhere has
    // its library complain on standard error at every try.
    const bool wayland_named = std::getenv("WAYLAND_DISPLAY") != nullptr;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view driver = SDL_GetVideoDriver(i);
        if (driver == "offscreen" || driver == "dummy") continue;
        if (driver == "wayland" && !wayland_named) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

constexpr double kTickMs = 1000.0 / 18.2;
// The status of a run whose window cannot open.
constexpr int kNoWindow = 2;

// Whether an X server can be there to answer later: the socket of a local
// display exists (a busy server refuses a connection now and then), or a
// remote display's host name is known. Else no try will open it, and the
// run says so at once.
bool display_may_answer(const char* display) {
    if (!display || !*display) return false;
    const std::string name = display;
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = name.substr(0, colon);
    if (host.empty() || host == "unix") {
        const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
        struct stat info {};
        return ::stat(("/tmp/.X11-unix/X" + number).c_str(), &info) == 0;
    }
    addrinfo* found = nullptr;
    const bool known = ::getaddrinfo(host.c_str(), nullptr, nullptr, &found) == 0;
    if (found) ::freeaddrinfo(found);
    return known;
}

// A display is named: the window should open there, so it may open while
// the program starts. Where none is, SDL's try ends at once (or finds a
// display of its own, a console's), and the run knows before the program
// starts.
bool display_named() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return (driver && *driver) || display_may_answer(std::getenv("DISPLAY")) || std::getenv("WAYLAND_DISPLAY");
}

std::string no_window_reason(const std::string& instead) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        return "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); " + instead;
    }
    std::string tried;
    if (display && *display) tried = std::string("DISPLAY=") + display;
    if (wayland && *wayland) tried += std::string(tried.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
    return "cannot open a window: no display answers (" + tried + "); " + instead;
}

// The machine's screen is all black: a text screen of blank cells on black,
// as it starts.
bool shows_black() {
    if (current_mode() == VideoMode::Vga320x200) return false;
    const TextCell* cells = text_cells();
    const int count = text_columns() * text_rows();
    for (int i = 0; i < count; ++i) {
        if ((cells[i].colour & 0x70) != 0) return false;
        for (const uint8_t row : text_glyph(cells[i].ch)) {
            if (row != 0) return false;
        }
    }
    return true;
}

int desktop_scale(bool square_pixels) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
    return present::default_scale({usable.w, usable.h}, square_pixels);
}
}  // namespace

SdlHost::SdlHost(const WindowOptions& options)
    : options_(options), start_(std::chrono::steady_clock::now()), pacer_(kWindowPace) {
    if (options_.script) player_.emplace(*options_.script);
    replaying_fast_ = player_ && options_.fast_replay;
}

SdlHost::~SdlHost() {
    if (opening()) SDL_WaitThread(std::exchange(opening_, nullptr), nullptr);
    if (recorder_) recorder_->finish(input_looks_);
    speaker_.reset();
    const int status = ended_status_.value_or(kNoWindow);
    close_window(status);
    if (video_ready_ && !display_went_away()) {  // a display gone cannot be closed
        const EndIfTheDisplayGoes end_here(status);
        SDL_Quit();
    }
}

// A display that is there but busy (a loaded X server) can refuse the first
// connection; try again a few times before saying there is no display.
bool SdlHost::start_video(std::string& error) {
    const bool may_answer = display_may_answer(std::getenv("DISPLAY")) || std::getenv("WAYLAND_DISPLAY");
    const char* named_driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driver_named = named_driver && *named_driver;
    const std::string instead = runner::what_works_without_a_window(program_name());
    constexpr int kTries = 10;
    // Before SDL opens the display: SDL keeps the handler it finds and puts
    // it back as it closes the display, and an error that arrives then (a
    // request to the window just destroyed) would otherwise meet Xlib's
    // default handler, which ends the process with status 1.
    keep_x_errors_from_ending_the_program();
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        ask_for_plain_video(driver_named);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = driver_named ? std::string("cannot open a window: ") + SDL_GetError() + "; " + instead
                                 : no_window_reason(instead);
        } else {
            video_ready_ = true;
            error.clear();
            if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") keep_x_errors_from_ending_the_program();
            return true;
        }
        SDL_Quit();
        if (!may_answer || attempt == kTries) break;
        SDL_Delay(200);
    }
    return false;
}

// The zoom asked for, or the largest that fits; one that does not fit the
// desktop is brought down to what does, with a note.
int SdlHost::window_scale() const {
    const int fitting = desktop_scale(options_.square_pixels);
    if (options_.scale <= 0) return fitting;
    if (options_.scale > fitting && !options_.fullscreen) {
        std::fprintf(stderr, "%s: --scale %d does not fit the screen; using --scale %d\n", program_name().c_str(),
                     options_.scale, fitting);
        return fitting;
    }
    return options_.scale;
}

std::string SdlHost::program_name() const {
    return options_.program_name.empty() ? options_.title : options_.program_name;
}

bool SdlHost::open(std::string& error) {
    // A fast replay shows its progress from the program's first look.
    if (!options_.open_while_the_program_starts || replaying_fast_ || !display_named()) {
        if (!open_window(error) || !start_recording(error)) return false;
        window_opened();
        return true;
    }
    if (!start_recording(error)) return false;  // no SDL in it: before the program starts
    // SDL's thread, so SDL frees what it keeps for the thread as it ends.
    opening_ = SDL_CreateThread(
        [](void* host) {
            auto& self = *static_cast<SdlHost*>(host);
            if (!self.open_window(self.opening_error_) && self.opening_error_.empty()) {
                self.opening_error_ = "cannot open a window";
            }
            self.opening_done_ = true;
            return 0;
        },
        "window", this);
    if (!opening_) {  // no thread to be had: the window opens first
        if (!open_window(error)) return false;
        window_opened();
    }
    return true;
}

// SDL's part of the opening; it may run on a thread of its own, and
// touches nothing else of the host.
bool SdlHost::open_window(std::string& error) {
    const EndIfTheDisplayGoes end_here(kNoWindow);  // Xlib waits for the window to map
    if (!start_video(error)) return false;
    const present::Size size = present::picture_size(window_scale(), options_.square_pixels);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                   size.h, flags));
    if (window_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (renderer_) {
        pointer_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 present::kPointerWidth, present::kPointerHeight));
    }
    if (!pointer_texture_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);
    SDL_RendererInfo renderer_info;
    keeps_last_frame_ =
        SDL_GetRendererInfo(renderer_.get(), &renderer_info) == 0 && std::string_view(renderer_info.name) == "software";
    SDL_UpdateTexture(pointer_texture_.get(), nullptr, present::pointer_image().data(),
                      present::kPointerWidth * sizeof(present::Argb));
    SDL_SetTextureBlendMode(pointer_texture_.get(), SDL_BLENDMODE_BLEND);
    SDL_StartTextInput();
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window_.get(), &wm) && wm.subsystem == SDL_SYSWM_X11) {
        notice_when_the_display_goes(wm.info.x11.display);
        // X's own word on the window's size, now and at every change.
        real_size_ = x11_window_size(window_.get());
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    // The window shows black (the machine's screen is not drawn yet); its
    // first frame is the costly one.
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
    return true;
}

// The host's part, once SDL's is done.
void SdlHost::window_opened() {
    speaker_ = std::make_unique<Speaker>(program_name());
    if (!title_note_.empty()) update_title();  // a note that came while it opened
}

bool SdlHost::opened_meanwhile() const { return opening_done_; }

// Takes the window the thread opened, waiting for it if need be, and shows
// the machine's screen; the program's clock stands still meanwhile.
bool SdlHost::finish_opening(std::string& error) {
    const auto began = std::chrono::steady_clock::now();
    SDL_WaitThread(std::exchange(opening_, nullptr), nullptr);
    error = opening_error_;
    const bool opened = error.empty();
    bool presented = false;
    if (opened) {
        window_opened();
        pump_events();  // the window's own first events: shown, exposed, the pointer entering
        if (shows_black()) {
            shown_version_ = display_version();  // the black the window opened with shows it already
            window_dirty_ = false;
        } else {
            present();
            presented = true;
        }
    }
    time_stood_still_ += std::chrono::steady_clock::now() - began;
    if (presented) pacer_.presented(now_ms());
    // Those events end no spin of the program's.
    pacer_.take_in_quietly(runner::current_activity(events_), now_ms());
    return opened;
}

// From a look or a pause: a window that cannot open ends the run, as one
// that cannot open before the program starts would.
void SdlHost::finish_opening_or_end() {
    std::string error;
    if (finish_opening(error)) return;
    std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
    window_failed_ = true;
    throw ProgramEnd{kNoWindow};
}

// While the window opens, the program only times its first tick: its looks
// at the clock are paced as any spin on input (a short sleep at each),
// with nothing to take in or show yet.
void SdlHost::look_while_opening(Look what) {
    const bool spinning = pacer_.look_begins(now_ms());
    if (!pacer_.input_changed(runner::current_activity(events_), now_ms()) && spinning) {
        // As wait_for_events waits, in whole milliseconds.
        const double wait = std::ceil(pacer_.spin_wake(what, now_ms(), false, std::nullopt) - now_ms());
        if (wait >= 1) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    }
    pacer_.look_ends(now_ms());
}

// The program's first look at the clock finds a tick about to end, as on a
// PC, whose tick stands anywhere as a program starts: the calibrated delay
// that opens every run waits for a fresh tick, which comes a millisecond
// later, and then counts one whole tick (while the window opens, where it
// opens as the program starts). Nothing has seen the clock before, so
// moving it forward is not seen.
void SdlHost::first_look(Look what) {
    if (std::exchange(looked_, true) || what != Look::Tick) return;
    const double now = now_ms();
    const double next_tick = std::ceil((now + 1) / kTickMs) * kTickMs;
    start_ -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(next_tick - 1 - now));
    opening_deadline_ms_ = next_tick + kTickMs;
}

bool SdlHost::start_recording(std::string& error) {
    recorder_ = open_session_recorder(options_, journal_, error);
    if (options_.journal_folder && !journal_) show_title_note("no session journal: it cannot be written");
    if (journal_)
        journal_->on_failure(
            [this](const std::string&) { show_title_note("the session journal stopped: it cannot be written"); });
    if (!recorder_) return error.empty();  // nothing to record, or --record FILE failed
    recorder_->note(options_.title + " session; replay it with --headless --script FILE");
    if (options_.script) recorder_->copy_script(*options_.script);
    return true;
}

void SdlHost::close_window(int status_if_the_display_goes) {
    if (display_went_away()) {
        // Nothing can be asked of a display that is gone: SDL's handles are
        // let go of unfreed, the process ends soon.
        for (TextureHandle* texture : {&help_texture_, &question_texture_, &picture_texture_, &pointer_texture_}) {
            (void)texture->release();
        }
        (void)renderer_.release();
        (void)window_.release();
        return;
    }
    // Xlib waits for the window to unmap; the run's end is written by now.
    const EndIfTheDisplayGoes end_here(status_if_the_display_goes);
    if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    help_texture_.reset();
    question_texture_.reset();
    picture_texture_.reset();
    pointer_texture_.reset();
    renderer_.reset();
    window_.reset();
}

// A program that ended before it looked at anything still shows the text
// it left, in a window opened for it.
void SdlHost::shutdown() {
    std::string error;
    if (opening() && !finish_opening(error)) {
        std::fprintf(stderr, "%s: %s\n", program_name().c_str(), error.c_str());
        window_failed_ = true;
    }
    if (recorder_) recorder_->finish(input_looks_);
    if (journal_ && ended_status_) {
        const char* reason = display_went_away() ? "the display went away"
                             : window_failed_    ? "the window did not open"
                                                 : "";
        journal_->finish(now_ms(), *ended_status_, reason);
    }
    if (speaker_) speaker_.reset();
    if (window_ && !display_went_away() && options_.hold_final_text && ends_on_text_to_read()) {
        hold_final_text_screen();
    }
    close_window(ended_status_.value_or(1));
}

double SdlHost::now_ms() const {
    if (replaying_fast_) return virtual_ms_;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_ - time_stood_still_)
        .count();
}

// ------------------------------------------------------------- looking ----

// The host sleeps only where the program spins on input; a program that
// works or pauses between its looks runs at its own pace.
void SdlHost::on_look(Look what) {
    if (opening()) {
        // Until the window is open the program only times its first tick,
        // and it is open by the time the tick it counts is over (this look
        // may be the one that sees the tick end).
        if (what == Look::Tick && !opened_meanwhile() && now_ms() < opening_deadline_ms_) {
            look_while_opening(what);
            first_look(what);
            if (now_ms() < opening_deadline_ms_) return;
        }
        finish_opening_or_end();
    }
    if (!window_) return;
    if (replaying_fast_) {
        looked_ = true;  // the clock it saw goes on from the replay's
        return fast_replay_look(what);
    }
    const bool spinning = pacer_.look_begins(now_ms());
    if (what != Look::Tick) ++input_looks_;
    keys_seen_now_ = what != Look::Tick;
    pump_events();
    end_if_closed();
    if (!pacer_.input_changed(runner::current_activity(events_), now_ms()) && spinning) {
        wait_for_events(pacer_.spin_wake(what, now_ms(), frame_wanted(), step_due()));
        pump_events();
        end_if_closed();
    }
    if (player_) {
        const bool was = std::exchange(in_player_turn_, true);
        player_->on_look(what, now_ms());
        in_player_turn_ = was;
    }
    record_progress();
    // The program reads the mouse right after this look: what it now sees
    // of the mouse goes into the recording.
    if (recorder_ && what == Look::Mouse) {
        recorder_->mouse_read({mouse_column(), mouse_row(), mouse_buttons()}, input_looks_);
    }
    present_if_due();
    if (speaker_) speaker_->idle(now_ms());
    pacer_.look_ends(now_ms());
    first_look(what);
}

// A pause ends early only on a key it waits for, or when the window is
// closed: the program's next look then ends it.
void SdlHost::pause(double ms, bool wake_on_key) {
    looked_ = true;
    if (opening()) finish_opening_or_end();
    if (!window_) return;
    if (replaying_fast_) {
        // What is left of the pause once the replay has ended in it.
        const std::optional<double> rest = fast_replay_pause(ms, wake_on_key);
        if (!rest) return;
        ms = *rest;
    }
    pacer_.pause_begins();
    keys_seen_now_ = false;
    const double end = now_ms() + (ms > 0 ? ms : 0);  // also for NaN
    for (;;) {
        pump_events();
        if (quit_requested_ || display_went_away()) return;
        // A wait that ends on a key looks at the keyboard at each turn; any
        // other wait only lets timed script steps run on time.
        if (player_) {
            const bool was = std::exchange(in_player_turn_, true);
            player_->on_pause_turn(wake_on_key, now_ms());
            in_player_turn_ = was;
        }
        record_progress();
        if (wake_on_key) {
            keyboard_catch_up();
            if (keys_waiting() > 0) return;
        }
        present_if_due();
        if (speaker_) speaker_->idle(now_ms());
        if (now_ms() >= end) return;
        wait_for_events(pacer_.pause_wake(end, now_ms(), frame_wanted(), step_due()));
    }
}

// The script's own keys replay from the script.
void SdlHost::key_stored(KeyStroke key) {
    if (recorder_ && !in_player_turn_) recorder_->key_stored(key, keys_seen_now_ ? input_looks_ : input_looks_ + 1);
}

std::optional<double> SdlHost::step_due() const { return player_ ? player_->next_deadline() : std::nullopt; }

void SdlHost::wait_for_events(double until_ms) {
    const double wait = std::ceil(until_ms - now_ms());
    if (wait >= 1) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

// --------------------------------------------------------------- sound ----

void SdlHost::sound(double frequency_hz, double ms) {
    if (opening()) finish_opening_or_end();  // SDL starts its sound only once its video is done
    if (speaker_ && !replaying_fast_) speaker_->play(frequency_hz, ms);  // no tones while time jumps
}

void SdlHost::bell() { sound(runner::kBellHz, runner::kBellMs); }

// -------------------------------------------------------------- frames ----

present::Size SdlHost::output_size() const {
    present::Size size;
    if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &size.w, &size.h);
    return size;
}

// What the window really shows of the renderer's output: without a window
// manager a full-screen request leaves the window as it was, while SDL
// sizes its output as the desktop.
present::Size SdlHost::drawing_size() const {
    present::Size size = output_size();
    if (real_size_) {
        size.w = std::min(size.w, real_size_->w);
        size.h = std::min(size.h, real_size_->h);
    }
    return size;
}

present::Rect SdlHost::picture_rect() const { return present::fit_picture(drawing_size(), options_.square_pixels); }

bool SdlHost::frame_wanted() const {
    return window_dirty_ || display_version() != shown_version_ || current_pointer() != shown_pointer_;
}

void SdlHost::present_if_due() {
    if (frame_wanted() && pacer_.frame_due(now_ms())) present();
}

void SdlHost::present() {
    if (display_went_away()) return;  // nothing is asked of a display that is gone
    const DirtyRect changed = upload_picture();
    const present::Rect picture = picture_rect();
    if (can_redraw_part(picture)) {
        redraw_part(picture, changed);
    } else {
        redraw_all(picture);
    }
    draw_pointer(picture);
    if (help_shown_) draw_help(picture);
    if (asking_to_quit_) draw_question(picture);
    SDL_RenderPresent(renderer_.get());
    shown_pointer_ = current_pointer();
    shown_picture_ = picture;
    window_dirty_ = false;
    pacer_.presented(now_ms());
    ++frames_;
}

// The software renderer draws straight onto the window's surface, which
// keeps the last frame; other renderers may not keep it.
bool SdlHost::can_redraw_part(const present::Rect& picture) const {
    return keeps_last_frame_ && frames_ > 0 && !window_dirty_ && !help_shown_ && !asking_to_quit_ &&
           showing_graphics_ && picture == shown_picture_ && present::whole_zoom(picture, options_.square_pixels);
}

void SdlHost::redraw_all(const present::Rect& picture) {
    const SDL_Rect target = to_sdl(picture);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    if (picture_texture_) SDL_RenderCopy(renderer_.get(), picture_texture_.get(), nullptr, &target);
}

// What changed on the screen, and where the pointer was and now is.
void SdlHost::redraw_part(const present::Rect& picture, const DirtyRect& changed) {
    DirtyRect area = changed;
    const PointerState pointer = current_pointer();
    if (pointer != shown_pointer_) {
        if (shown_pointer_.visible) {
            area = present::unite(area, present::pointer_area(shown_pointer_.column / 2, shown_pointer_.row));
        }
        if (pointer.visible) area = present::unite(area, present::pointer_area(pointer.column / 2, pointer.row));
    }
    area = present::align_to_zoom(area, options_.square_pixels);
    if (area.x2 < area.x1 || area.y2 < area.y1) return;
    const int w = area.x2 - area.x1 + 1, h = area.y2 - area.y1 + 1;
    const SDL_Rect source{area.x1, area.y1, w, h};
    const SDL_Rect target = to_sdl(present::screen_to_window(picture, area.x1, area.y1, w, h));
    SDL_RenderCopy(renderer_.get(), picture_texture_.get(), &source, &target);
}

// Gives the screen area whose pixels now differ in the texture.
DirtyRect SdlHost::upload_picture() {
    const DirtyRect dirty = take_dirty_rect();
    const uint64_t version = display_version();
    if (version == shown_version_ && picture_texture_) return kNothing;
    const DirtyRect changed = current_mode() == VideoMode::Vga320x200 ? upload_graphics(dirty) : upload_text();
    shown_version_ = version;
    return changed;
}

// Only what changed goes to the texture: the changed pixels, and the pixels
// in registers whose colour changed; everything after a new texture or mode.
DirtyRect SdlHost::upload_graphics(const DirtyRect& dirty) {
    const bool new_texture = ensure_texture(kScreenWidth, kScreenHeight);
    const present::Palette palette = present::current_palette();
    DirtyRect area = dirty;
    if (new_texture || !showing_graphics_) {
        area = kWholeScreen;
    } else if (palette != palette_) {
        std::array<bool, 256> recoloured{};
        for (int reg = 0; reg < 256; ++reg) recoloured[reg] = palette[reg] != palette_[reg];
        area = present::unite(area, present::pixels_in_registers(screen_pixels(), recoloured));
    }
    palette_ = palette;
    showing_graphics_ = true;
    if (area.x2 < area.x1 || area.y2 < area.y1 || !picture_texture_) return kNothing;
    present::convert_pixels(screen_pixels(), palette_, area, frame_);
    const SDL_Rect rect{area.x1, area.y1, area.x2 - area.x1 + 1, area.y2 - area.y1 + 1};
    const present::Argb* first = &frame_[static_cast<size_t>(area.y1) * kScreenWidth + area.x1];
    SDL_UpdateTexture(picture_texture_.get(), &rect, first, kScreenWidth * sizeof(present::Argb));
    return area;
}

// The text screen is small and changes seldom: it is drawn whole.
DirtyRect SdlHost::upload_text() {
    const int columns = text_columns(), rows = text_rows();
    showing_graphics_ = false;
    ensure_texture(columns * present::kCellWidth, rows * present::kCellHeight);
    if (!picture_texture_) return kNothing;
    present::render_text(text_cells(), columns, rows, frame_);
    SDL_UpdateTexture(picture_texture_.get(), nullptr, frame_.data(),
                      columns * present::kCellWidth * sizeof(present::Argb));
    return kWholeScreen;
}

// True when the texture was made anew (its contents are undefined).
bool SdlHost::ensure_texture(int w, int h) {
    if (picture_texture_ && texture_w_ == w && texture_h_ == h) return false;
    picture_texture_.reset();  // freed before its successor is made
    picture_texture_.reset(
        SDL_CreateTexture(renderer_.get(), picture_format(window_.get()), SDL_TEXTUREACCESS_STREAMING, w, h));
    texture_w_ = w;
    texture_h_ = h;
    return true;
}

// The arrow over the picture at the driver's position; a row below the
// screen's last one is off the picture.
void SdlHost::draw_pointer(const present::Rect& picture) {
    const PointerState pointer = current_pointer();
    if (!pointer.visible) return;
    if (!host_cursor_hidden_) {
        SDL_ShowCursor(SDL_DISABLE);  // the program shows its own pointer from now on
        host_cursor_hidden_ = true;
    }
    const int x = pointer.column / 2, y = pointer.row;
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    const SDL_Rect clip = to_sdl(picture);
    const SDL_Rect arrow =
        to_sdl(present::screen_to_window(picture, x, y, present::kPointerWidth, present::kPointerHeight));
    SDL_RenderSetClipRect(renderer_.get(), &clip);
    SDL_RenderCopy(renderer_.get(), pointer_texture_.get(), nullptr, &arrow);
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
}

// ---------------------------------------------------------------- info ----

WindowInfo SdlHost::info() const {
    WindowInfo info;
    if (opening()) return info;
    info.frames_presented = frames_;
    const present::Rect picture = picture_rect();
    info.picture_x = picture.x;
    info.picture_y = picture.y;
    info.picture_w = picture.w;
    info.picture_h = picture.h;
    info.fullscreen = window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN);
    info.mouse_captured = captured_;
    return info;
}

std::optional<uint32_t> SdlHost::pixel_at(int wx, int wy) {
    if (opening() || !renderer_) return std::nullopt;
    const SDL_Rect one{wx, wy, 1, 1};
    uint32_t argb = 0;
    if (SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &argb, sizeof argb) != 0) {
        return std::nullopt;
    }
    return argb & 0xFFFFFF;
}

std::unique_ptr<Host> make_sdl_host(const WindowOptions& options, std::string& error) {
    auto host = std::make_unique<SdlHost>(options);
    if (!host->open(error)) return nullptr;
    return host;
}

std::unique_ptr<Host> make_window_host(runner::HostRequest request, std::string& error) {
    WindowOptions window;
    window.title = request.program.title;
    window.program_name = request.program.name;
    window.help_card.assign(request.program.help_card.begin(), request.program.help_card.end());
    window.hold_final_text = true;
    window.scale = request.options.scale;
    window.fullscreen = request.options.fullscreen;
    window.square_pixels = request.options.no_aspect;
    window.script = std::move(request.script);
    window.record_path = request.options.record_path;
    window.fast_replay = request.options.fast_replay;
    window.open_while_the_program_starts = true;
    keep_journal_and_backups(window, request.program.name);
    return make_sdl_host(window, error);
}

std::optional<WindowInfo> window_info(const Host& host) {
    const auto* window = dynamic_cast<const SdlHost*>(&host);
    if (!window) return std::nullopt;
    return window->info();
}

std::optional<uint32_t> window_pixel(Host& host, int wx, int wy) {
    auto* window = dynamic_cast<SdlHost*>(&host);
    if (!window) return std::nullopt;
    return window->pixel_at(wx, wy);
}

}  // namespace pc::sdl
