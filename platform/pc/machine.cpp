// The machine as a whole: installing a host, the event log, and the three
// ways a program ends (end program, run program, the fatal error report).
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "formats/dos_name.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

Machine& state() {
    static Machine instance;
    return instance;
}

namespace {

// The fewest significant digits that read back as the same double, and the
// decimal exponent of the first one (value = d.ddd x 10^exponent).
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

// The text of digits x 10^(exponent - digits + 1), as strtod reads it.
std::string digits_text(const std::string& digits, int exponent) {
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
}

// The digit string one unit above or below in its last place, the exponent
// following a carry (999 -> 1000) or a borrow (1000 -> 999).
ShortestDigits neighbour(const ShortestDigits& d, int step) {
    const size_t count = d.digits.size();
    const unsigned long long value = std::stoull(d.digits) + static_cast<unsigned long long>(step);
    ShortestDigits result{std::to_string(value), d.exponent};
    if (result.digits.size() > count) {
        result.digits.pop_back();
        ++result.exponent;
    } else if (result.digits.size() < count) {
        result.digits += '9';
        --result.exponent;
    }
    return result;
}

ShortestDigits split(const char* text) {  // d.ddde+XX
    const std::string s = text;
    const size_t e = s.find('e');
    ShortestDigits result;
    for (size_t i = 0; i < e; ++i) {
        if (s[i] != '.') result.digits += s[i];
    }
    result.exponent = static_cast<int>(std::strtol(s.c_str() + e + 1, nullptr, 10));
    return result;
}

// The nearest string of each length is tried first; where the doubles lie
// unevenly (at a power of two) a neighbour of it may read back when it does
// not.
ShortestDigits shortest_digits(double magnitude) {
    char buffer[40];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, magnitude);
        ShortestDigits nearest = split(buffer);
        if (std::strtod(buffer, nullptr) == magnitude) return nearest;
        for (int step : {-1, 1}) {
            if (step < 0 && std::stoull(nearest.digits) <= 1) continue;
            ShortestDigits other = neighbour(nearest, step);
            if (std::strtod(digits_text(other.digits, other.exponent).c_str(), nullptr) == magnitude) return other;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%.16e", magnitude);
    return split(buffer);
}

std::string scientific_form(const ShortestDigits& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return text + exponent;
}

// A whole number is written exactly, every digit (as printf's %.0f), not as
// its shortest digits padded with zeros; it is as long either way.
std::string fixed_form(const ShortestDigits& d, double magnitude) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= count - 1) {
        char buffer[320];
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return buffer;
    }
    if (d.exponent >= 0) {
        const size_t point = static_cast<size_t>(d.exponent) + 1;
        return d.digits.substr(0, point) + "." + d.digits.substr(point);
    }
    return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
}

}  // namespace

// The shortest text that reads back as the same number, fixed or scientific
// whichever is shorter (fixed on a tie), as std::to_chars writes it; built
// from printf so that every C++ library this builds with gives the same text.
std::string shortest_number_text(double value) {
    if (!std::isfinite(value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const ShortestDigits digits = shortest_digits(std::fabs(value));
    const std::string fixed = fixed_form(digits, std::fabs(value));
    const std::string scientific = scientific_form(digits);
    return (std::signbit(value) ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string format_number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    return shortest_number_text(value);
}

}  // namespace machine

using machine::state;

void install_host(Host* host, const MachineOptions& options) {
    machine::Machine& m = state();
    machine::Machine fresh;
    fresh.host = host;
    fresh.options = options;
    m = std::move(fresh);
    m.mouse.present = options.mouse_present;
    m.mode = VideoMode::Text80;
    machine::reset_text_screen(80, 7);
    seed_random(0);
    mouse_x = 0;
    mouse_y = 0;
    button_state = 0;
}

Host& host() { return *state().host; }

void log_event(const std::string& line) {
    std::FILE* log = state().options.log;
    if (!log) return;
    std::fputs(line.c_str(), log);
    std::fputc('\n', log);
    std::fflush(log);
}

std::string_view error_text(Error e) {
    switch (e) {
        case Error::IllegalFunctionCall: return "Illegal function call";
        case Error::FileNotFound: return "File not found";
        case Error::BadFileMode: return "Bad file mode";
        case Error::DiskFull: return "Disk full";
        case Error::PathFileAccess: return "Path/File access error";
    }
    return "Illegal function call";
}

bool in_fatal_report() { return state().in_fatal; }

void fatal_error(Error e) {
    machine::Machine& m = state();
    if (m.in_fatal) {
        // A failure inside the report itself: the report is already showing.
        machine::close_all_files_quietly();
        throw ProgramEnd{1};
    }
    m.in_fatal = true;
    const std::string text(error_text(e));
    const std::string hint = "Hit any key to return to system";
    log_event("error " + text);
    machine::begin_report_text();
    print_text(text, true);
    print_text(hint, true);
    std::fprintf(stderr, "%s\n%s\n", text.c_str(), hint.c_str());
    std::fflush(stderr);
    discard_pending_keys();
    while (read_key().empty()) {
    }
    machine::close_all_files_quietly();
    m.in_fatal = false;
    throw ProgramEnd{1};
}

void tell_support_file_problem(std::string_view name, bool missing) {
    const std::string line = std::string(name) + (missing ? " is missing" : " is not the size the editor expects") +
                             ": \"drevin init DIR\" writes the support files we ship";
    std::fprintf(stderr, "%s\n", line.c_str());
    host().support_file_problem(line);
}

void end_program(int status) {
    close_all_files();
    throw ProgramEnd{status};
}

namespace {

void restore_start_mode() {
    switch (state().options.video_mode) {
        case 0x13: set_graphics_mode(); break;
        case 0x10: set_ega_mode(); break;
        default: set_text_mode(); break;
    }
}

// The terminal as `stty sane` leaves it: lines edited and echoed, signals
// from the keys, output post-processed; the keys' usual characters.
void make_terminal_sane(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;  // the page has no terminal
#else
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | INLCR | IGNCR | IXOFF | IUCLC | IXANY);
    t.c_iflag |= BRKINT | ICRNL | IMAXBEL;
    t.c_oflag &= ~static_cast<tcflag_t>(OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY | CRDLY | TABDLY |
                                        BSDLY | VTDLY | FFDLY);
    t.c_oflag |= OPOST | ONLCR;
    t.c_cflag |= CREAD;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHONL | NOFLSH | XCASE | TOSTOP | ECHOPRT);
    t.c_lflag |= ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
    const std::pair<int, cc_t> keys[] = {{VINTR, CINTR},     {VQUIT, CQUIT},     {VERASE, CERASE}, {VKILL, CKILL},
                                         {VEOF, CEOF},       {VSTART, CSTART},   {VSTOP, CSTOP},   {VSUSP, CSUSP},
                                         {VREPRINT, CRPRNT}, {VWERASE, CWERASE}, {VLNEXT, CLNEXT}, {VDISCARD, CFLUSH},
                                         {VMIN, 1},          {VTIME, 0}};
    for (const auto& [key, character] : keys) t.c_cc[key] = character;
    ::tcsetattr(fd, TCSADRAIN, &t);
#endif
}

// The game's mode-restoring program, built in: it sets the display back to
// the video mode a program recorded in Tolmere.dat. Whatever mode that is,
// this host's display is the terminal the run was started from, so the
// record need not be read: the terminal gets its usual state back, its
// settings sane, attributes off and the cursor shown (no screen switch, as
// none was made). Nothing when standard output is no terminal. The
// emulated screen stays as the program left it, for the dump.
void run_mode_restorer() {
    if (!state().options.stdout_is_terminal) return;
    // Only the terminal's foreground may change its settings.
    if (::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) make_terminal_sane(STDIN_FILENO);
    std::fputs("\x1b[0m\x1b[?25h", stdout);
    std::fflush(stdout);
}

}  // namespace

void run_program(std::string_view name, StandIn stand_in) {
    log_event("run " + std::string(name));
    if (!formats::is_dos_name(name)) fatal_error(Error::FileNotFound);
    const machine::DosFile found = machine::resolve_dos_file(name);
    if (found.kind != machine::DosFile::Kind::Plain) fatal_error(Error::FileNotFound);
    // Nothing of the folder is ever run: the file only has to be there.
    if (stand_in == StandIn::ModeRestorer) {
        run_mode_restorer();
    } else {
        // The program cannot run here: the display goes back to the mode
        // the run started in, as the program would have left it.
        restore_start_mode();
    }
    close_all_files();
    throw ProgramEnd{0};
}

}  // namespace pc
