// The web page's host: the picture on the page's canvas, the browser's keys,
// mouse and Web Audio, with the browser given its turn (through Asyncify)
// only when a frame is due or the program waits.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/host.h"
#include "platform/runner/host_main.h"

namespace pc::web {

std::unique_ptr<Host> make_web_host(runner::HostRequest request, std::string& error);

// The program this page module runs: its entry defines it, so the page
// can ask for its help card before the program starts.
const runner::Program& page_program();

// The page's entry: runs page_program() once with the page's host options
// and tells the page how it ended ("cannot run here" when the program
// asked to start another one in its place).
int web_main(int argc, char** argv);

// New files get the usual permissions (rw-r--r--).
void give_usual_umask();

}  // namespace pc::web
