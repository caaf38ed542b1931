// The host options: the words on the command line, read before the program's
// own main routine starts (the programs read no command line of their own).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc::runner {

struct HostOptions {
    bool headless = false;
    std::optional<std::string> script_path;
    std::optional<std::string> dump_path;
    std::optional<std::string> log_path;
    std::optional<std::string> record_path;   // window only: the person's input as a script
    std::optional<std::string> backups_path;  // where replaced and deleted files are kept
    bool fast_replay = false;                 // window only: the script on the virtual clock, then real time
    std::optional<std::string> open_name;     // a file of the current folder, opened as a person would
    bool no_mouse = false;
    int video_mode = 3;  // what the video-mode query reports at start
    int scale = 0;       // window zoom; 0: the largest that fits
    bool fullscreen = false;
    bool no_aspect = false;  // square pixels instead of the 4:3 picture
    bool help = false;
    bool version = false;
};

// A bad command line; the message names the problem in one line.
struct OptionError {
    std::string message;
};

constexpr int kMaxScale = 16;

// Reads argv[1..argc-1]. Values follow their option as the next word or
// after "=" ("--scale 3", "--scale=3"). Throws OptionError.
HostOptions parse_options(int argc, char** argv);

// The --help text, ending in a line end.
std::string usage_text(std::string_view program_name);

}  // namespace pc::runner
