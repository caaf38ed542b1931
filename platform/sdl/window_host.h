// The window host: the picture in an SDL2 window, keyboard, mouse and sound.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/host.h"
#include "platform/runner/host_main.h"
#include "platform/runner/script.h"

namespace pc::sdl {

struct WindowOptions {
    std::string title = "Drevin";
    std::string program_name;                 // "tavorin": the name on standard error and of the journal
    std::vector<std::string_view> help_card;  // the program's own keys, above the window's
    int scale = 0;                            // 0: the largest integer zoom that fits
    bool fullscreen = false;
    bool square_pixels = false;            // --no-aspect; default is the 4:3 picture
    std::optional<runner::Script> script;  // replayed in real time, then the person carries on
    // The script replays on the virtual clock instead, as headless runs it
    // (the same program state, as fast as the program runs), the person's
    // input held until its end; then the window is the person's in real
    // time. The title says how far it is.
    bool fast_replay = false;
    // What the person does is written there as a script (the script above
    // first, as given), for --headless --script to replay.
    std::optional<std::string> record_path;
    // The session journal: the session is also written to a new file in
    // this folder, named for the program (the newest 20 are kept).
    std::optional<std::string> journal_folder;
    // Where the run keeps backups unless --backups says otherwise.
    std::optional<std::string> backup_folder;
    // A program that ends on a text screen it printed after its last key
    // keeps that screen shown until a key or the window's close.
    bool hold_final_text = false;
    // Asked when the person closes the window while the program runs: true
    // to quit. Unset: the window asks over its picture ("Quit Tavorin?
    // Unsaved work is lost.", Quit or Go back); a close while it asks quits
    // too. Program time stands still while it asks.
    std::function<bool(const std::string& question)> confirm_quit;
    // The window opens while the program starts instead of before: the
    // program's first look at the clock finds a tick about to end, and
    // while its calibrated delay counts the next tick the window opens
    // beside it. A window that cannot open then ends the run with status 2
    // and the one line at the program's first look that needs the window,
    // at the latest as that tick ends (so before the programs write
    // anything); a program that ends before it looks at all keeps its own
    // status. Where no display is named at all, the run knows before the
    // program starts.
    bool open_while_the_program_starts = false;
};

// Nothing (and a one-line reason in error) when no display can be opened.
std::unique_ptr<Host> make_sdl_host(const WindowOptions& options, std::string& error);

// The window as the programs' interactive host: its options from the host
// options, its title from the program.
std::unique_ptr<Host> make_window_host(runner::HostRequest request, std::string& error);

}  // namespace pc::sdl
