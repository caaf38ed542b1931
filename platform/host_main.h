// The programs' real entry: reads the host options (the programs read no
// command line of their own), starts the window or the headless host, runs
// the program and reports how it ended.
#pragma once

#include <string>

namespace pc {

struct Program {
    const char* name;     // "tavorin"
    const char* title;    // window title
    void (*main)();       // the program's own main routine
};

// Runs the program once and gives the exit status: 0 the program ended
// itself, 1 the fatal error report, 2 bad options or script, 3 a headless
// script ran out. When the program ran another one in its place (a host
// executable), its path is put in run_path and nothing is started: the
// caller decides. Tests call this in-process.
int run_in_process(int argc, char** argv, const Program& program, std::string* run_path);

// run_in_process, then starts the program that was run in its place, if any
// (that does not return).
int host_main(int argc, char** argv, const Program& program);

}  // namespace pc
