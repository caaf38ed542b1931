// The programs' real entry: reads the host options (the programs read no
// command line of their own), makes the host, runs the program and reports
// how it ended. The entry names no host library: headless runs use the
// headless host, every other run the interactive host that the program's
// own main hands in (the window, or the web page).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/host.h"
#include "platform/runner/options.h"
#include "platform/runner/script.h"

namespace pc::runner {

struct Program {
    const char* name;   // "tavorin"
    const char* title;  // window title
    void (*main)();     // the program's own main routine
    // The program's own keys on the interactive hosts' help card.
    std::span<const std::string_view> help_card = {};
    // --open NAME: the names the program's own Open lists in the current
    // folder, in its order, and the steps that open the one at a place
    // (1, 2, ...) of that list; typed before the script, as a script is.
    std::vector<std::string> (*open_list)() = nullptr;
    std::string (*open_steps)(int place) = nullptr;
};

// What a host is made from: the program, the host options and the script
// they named, already read.
struct HostRequest {
    const Program& program;
    const HostOptions& options;
    std::optional<Script> script;
};

// Makes the interactive host; nothing, and a one-line reason in error, when
// it cannot (no display). A null maker: this build has none.
using HostMaker = std::unique_ptr<Host> (*)(HostRequest request, std::string& error);

// The one place a host is made: headless from the options and script,
// otherwise the interactive host.
std::unique_ptr<Host> make_host(HostRequest request, HostMaker interactive, std::string& error);

// Runs the program once and gives the exit status: 0 the program ended
// itself, 1 the fatal error report, 2 bad options or script, 3 a headless
// script ran out. Nothing else is ever started: a program run in the
// program's place is the PC's own (see run_program). Tests call this
// in-process. Standard output closed under it (SIGPIPE is ignored) only
// stops the echo.
// wrap_folder, when given, wraps the run's game folder, headless or not, in
// the entry's own: the page's, whose every change ends with its browser
// store's answer.
using FolderWrapper = std::shared_ptr<GameFolder> (*)(std::shared_ptr<GameFolder> safe);
int run_in_process(int argc, char** argv, const Program& program, HostMaker interactive,
                   FolderWrapper wrap_folder = nullptr);

// The programs' main: run_in_process.
int host_main(int argc, char** argv, const Program& program, HostMaker interactive);

}  // namespace pc::runner
