/*
 * Turns the words of the command line into HostOptions. parse_options walks argv from left to
 * right, finds each option's row through find_option in one static table, and lets that row's
 * apply function write the field. A word that does not fit ends the walk with an OptionError, so
 * the caller gets complete options or none. Rules that tie several options together are checked
 * after the last word, so they hold whatever order the words came in. The help text is written by
 * hand beside the table: a new option needs a row in one and a line in the other.
 */
#include "platform/runner/options.h"

#include <charconv>
#include <functional>
#include <vector>

namespace pc::runner {
namespace {

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

// Takes a decimal number from low to high, both included, and nothing around it: "3x" stops at the
// x, before the end, and throws. The message names the option and its range.
int parse_number(std::string_view option, std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts a leading minus by itself, so without this test "-0" would pass as 0.
    bool digits_only = !text.empty() && text.front() != '-' && text.front() != '+';
    // The error code must be tested too: on overflow from_chars leaves value at 0 and still stops
    // at the end, so "99999999999" would otherwise pass as 0 where low is 0.
    if (!digits_only || error != std::errc() || stop != end || value < low || value > high) {
        throw OptionError{std::string(option) + " needs a number " + std::to_string(low) + ".." + std::to_string(high) +
                          ", not " + quoted(text)};
    }
    return value;
}

// One row of the table. takes_value decides whether the parser fetches a value at all; when it is
// false, apply is handed an empty view and ignores it.
struct HostOption {
    std::string_view name;
    bool takes_value;
    std::function<void(HostOptions&, std::string_view value)> apply;
};

// Built at the first call and kept until the program ends, which is why find_option may hand out
// pointers to its rows.
const std::vector<HostOption>& host_options() {
    static const std::vector<HostOption> table = {
        {"--headless", false, [](HostOptions& o, std::string_view) { o.headless = true; }},
        {"--script", true, [](HostOptions& o, std::string_view v) { o.script_path = std::string(v); }},
        {"--dump", true, [](HostOptions& o, std::string_view v) { o.dump_path = std::string(v); }},
        {"--log", true, [](HostOptions& o, std::string_view v) { o.log_path = std::string(v); }},
        {"--record", true, [](HostOptions& o, std::string_view v) { o.record_path = std::string(v); }},
        {"--backups", true, [](HostOptions& o, std::string_view v) { o.backups_path = std::string(v); }},
        {"--fast-replay", false, [](HostOptions& o, std::string_view) { o.fast_replay = true; }},
        {"--open", true, [](HostOptions& o, std::string_view v) { o.open_name = std::string(v); }},
        {"--no-mouse", false, [](HostOptions& o, std::string_view) { o.no_mouse = true; }},
        {"--video-mode", true,
         [](HostOptions& o, std::string_view v) { o.video_mode = parse_number("--video-mode", v, 0, 255); }},
        {"--scale", true,
         [](HostOptions& o, std::string_view v) { o.scale = parse_number("--scale", v, 1, kMaxScale); }},
        {"--fullscreen", false, [](HostOptions& o, std::string_view) { o.fullscreen = true; }},
        {"--no-aspect", false, [](HostOptions& o, std::string_view) { o.no_aspect = true; }},
        {"--help", false, [](HostOptions& o, std::string_view) { o.help = true; }},
        {"--version", false, [](HostOptions& o, std::string_view) { o.version = true; }},
    };
    return table;
}

// Matches whole names only, with no shortened forms, and gives null for a name without a row. "-h"
// is renamed before the search, so it shares the row of "--help".
const HostOption* find_option(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const HostOption& option_rule : host_options()) {
        if (option_rule.name == name) return &option_rule;
    }
    return nullptr;
}

}  // namespace

// argv[0], the program's own name, is skipped. An option given twice is applied twice, so its last
// value stays.
HostOptions parse_options(int argc, char** argv) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        std::string_view name = word;
        std::optional<std::string_view> inline_value;
        // Splits at the first "=" only, so "--script=a=b" gives the value "a=b". A word that does
        // not begin with "--" is looked up whole.
        if (auto equals = word.find('='); word.starts_with("--") && equals != std::string_view::npos) {
            name = word.substr(0, equals);
            inline_value = word.substr(equals + 1);
        }
        const HostOption* option_rule = find_option(name);
        if (!option_rule) {
            throw OptionError{(word.starts_with("-") ? "unknown option " : "unexpected argument ") + quoted(word)};
        }
        if (!option_rule->takes_value) {
            // This refuses "--headless=" as well: the value is empty there, but it is present.
            if (inline_value) throw OptionError{std::string(name) + " takes no value"};
            option_rule->apply(options, {});
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) throw OptionError{std::string(name) + " needs a value"};
            // The next word is the value whatever it looks like, even if it begins with a dash.
            // Stepping i here keeps the loop from reading it again as an option.
            inline_value = argv[++i];
        }
        // Both spellings meet here, so "--log=" and an empty next word fail alike.
        if (inline_value->empty()) throw OptionError{std::string(name) + " needs a value"};
        option_rule->apply(options, *inline_value);
    }
    // A headless run has no person at the keyboard to record.
    if (options.headless && options.record_path) throw OptionError{"--record needs the window, not --headless"};
    // Nor anyone to type at all: a headless run takes its input from a script alone.
    if (options.headless && !options.script_path && !options.open_name && !options.help && !options.version)
        throw OptionError{"--headless needs --script FILE, its only input"};
    // A headless run always replays on its virtual clock.
    if (options.fast_replay && (options.headless || !options.script_path))
        throw OptionError{options.headless ? "--fast-replay is the window's: --headless replays on its virtual clock"
                                           : "--fast-replay needs a --script to replay"};
    return options;
}

// kMaxScale is put in from the constant, so the printed range follows what --scale accepts. The
// default video mode is typed out and has to be kept equal to the one in HostOptions.
std::string usage_text(std::string_view program_name) {
    std::string name(program_name);
    return "usage: " + name +
           " [OPTIONS]\n"
           "Runs " +
           name +
           " in the current directory.\n"
           "\n"
           "  --headless        no window and no sound; a virtual clock; input only from --script\n"
           "  --script FILE     input steps (headless: the only input; window: replayed first)\n"
           "  --dump FILE       write a screen dump when the run ends\n"
           "  --log FILE        write the event log\n"
           "  --record FILE     window only: write what you do as a script that\n"
           "                    --headless --script FILE replays, with the steps that\n"
           "                    never wait: looks N, press K, mouse COLUMN ROW BUTTONS, close\n"
           "  --fast-replay     window only: replay --script on the virtual clock, as\n"
           "                    --headless does, then carry on in real time; keys typed\n"
           "                    meanwhile wait for the replay's end\n"
           "  --open FILE       open FILE of the current folder with the program's own Open\n"
           "                    (Load), typed as a script would, before --script; then the\n"
           "                    window is yours\n"
           "  --backups DIR     keep the old bytes of every file the run replaces or deletes\n"
           "                    in DIR (default: the window in ~/.local/state/drevin/backups,\n"
           "                    headless nowhere)\n"
           "  --no-mouse        the PC has no mouse driver\n"
           "  --video-mode N    the video mode (0..255) reported at start (default 3)\n"
           "  --scale N         window only: integer zoom (1.." +
           std::to_string(kMaxScale) +
           ")\n"
           "  --fullscreen      window only: full screen\n"
           "  --no-aspect       window only: square pixels instead of the 4:3 picture\n"
           "  --help, -h        print this and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Exit status: 0 the program ended itself, 1 its fatal error report,\n"
           "2 bad options or script, 3 a headless script ran out.\n";
}

}  // namespace pc::runner
