// The programs' real entry: reads the host options (the programs read no
// command line of their own), starts the window or the headless host, runs
// the program and reports how it ended.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace pc {

struct Program {
    const char* name;     // "tavorin"
    const char* title;    // window title
    void (*main)();       // the program's own main routine
};

// How the window host is made. The entry takes it as a value so that the
// library holding the entry and the headless host never links the window
// library itself: the program that includes this header binds it.
using WindowHostMaker = std::unique_ptr<Host> (*)(const WindowOptions& options, std::string& error);

int run_in_process_with(int argc, char** argv, const Program& program, std::string* run_path,
                        WindowHostMaker make_window);
int host_main_with(int argc, char** argv, const Program& program, WindowHostMaker make_window);

// Runs the program once and gives the exit status: 0 the program ended
// itself, 1 the fatal error report, 2 bad options or script, 3 a headless
// script ran out. When the program ran another one in its place (a host
// executable), its path is put in run_path and nothing is started: the
// caller decides. Tests call this in-process.
inline int run_in_process(int argc, char** argv, const Program& program, std::string* run_path) {
    return run_in_process_with(argc, argv, program, run_path, &make_sdl_host);
}

// run_in_process, then starts the program that was run in its place, if any
// (that does not return).
inline int host_main(int argc, char** argv, const Program& program) {
    return host_main_with(argc, argv, program, &make_sdl_host);
}

}  // namespace pc
