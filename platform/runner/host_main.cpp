// The programs' entry: host options, script and log, the host, the program's
// own main routine, and what is left to do however the run ends.
#include "platform/runner/host_main.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "files/temp_files.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/host.h"
#include "platform/runner/options.h"
#include "platform/runner/script.h"
#include "platform/runner/snapshot.h"
#include "platform/safety_net/safe_folder.h"

namespace pc::runner {
namespace {

// The project's version, given by the build.
constexpr const char* kVersion = DREVIN_VERSION;
constexpr int kBadCommandLine = 2;

// What the process really ends with: a status of 256 would end it with 0.
int process_status(int status) { return status & 0xFF; }

struct LogCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using LogFile = std::unique_ptr<std::FILE, LogCloser>;

// Everything the run needs that the command line names, read before the
// program starts.
struct RunSetup {
    HostOptions options;
    std::optional<Script> script;
    LogFile log;
};

// The dump is written at the end: into a new file beside its path, renamed
// over it, so the folder must take a new file; or, for a device or FIFO,
// into it as it is. The reason when it cannot be written.
std::optional<std::string> dump_problem(const std::string& path) {
    switch (picture_target(path)) {
        case PictureTarget::Folder: return std::string("it is a folder");
        case PictureTarget::AsItIs:
            if (::access(path.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
            return std::nullopt;
        case PictureTarget::Replaced: break;
    }
    const std::filesystem::path target(path);
    const files::LockedTemporary probe(
        (target.parent_path() / files::temporary_template(target.filename().string())).string());
    if (!probe.ok()) return std::string(std::strerror(errno));
    return std::nullopt;
}

// The first picture step of the script that would replace a file of the
// game folder, as "script:LINE: ..."; nothing when there is none. A script
// may make new files there, or write anywhere else.
std::optional<std::string> script_picture_problem(const Script& script) {
    std::set<std::string> fine;
    for (const ScriptStep& step : script.steps) {
        if (step.kind != ScriptStep::Kind::Dump && step.kind != ScriptStep::Kind::Shot) continue;
        if (fine.count(step.file)) continue;
        if (names_game_file(step.file)) {
            return ScriptError{step.line, "\"" + step.file + "\" is a file of the game folder; a " +
                                              (step.kind == ScriptStep::Kind::Dump ? "dump" : "shot") +
                                              " never replaces one"}
                .what();
        }
        fine.insert(step.file);
    }
    return std::nullopt;
}

// The first option whose file would replace a file of the game folder, as
// "--dump \"DREVIN.PAL\" is a file of the game folder; ..."; nothing when
// there is none. As a script's pictures, they may make new files there.
std::optional<std::string> option_file_problem(const HostOptions& options) {
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"--dump", &options.dump_path}, {"--log", &options.log_path}, {"--record", &options.record_path}};
    for (const auto& [option, path] : named) {
        std::error_code ec;
        // A folder is no file to replace: the option's own check names it.
        if (*path && !std::filesystem::is_directory(**path, ec) && names_game_file(**path))
            return std::string(option) + " \"" + **path +
                   "\" is a file of the game folder, which it would replace; name another file";
    }
    return std::nullopt;
}

// A machine that only lets the program's listing look at the folder.
class ListingHost final : public Host {
public:
    double now_ms() const override { return 0; }
    void on_look(Look) override {}
    void pause(double, bool) override {}
    void sound(double, double) override {}
    void bell() override {}
};

// --open NAME: the program's own steps that open it, before the script's.
// The program's list is read on a machine of its own, from the folder as
// the program will find it.
Script with_open_steps(const Program& program, const std::string& name, const std::optional<Script>& script) {
    if (!program.open_list || !program.open_steps)
        throw OptionError{"--open: " + std::string(program.name) + " opens no file"};
    if (name.find('/') != std::string::npos)
        throw OptionError{"--open takes a file of the current folder, not \"" + name + "\""};
    ListingHost lister;
    install_host(&lister, MachineOptions{});
    const std::vector<std::string> names = program.open_list();
    int place = 0;
    for (std::size_t i = 0; i < names.size() && place == 0; ++i)
        if (dos_upper(names[i]) == dos_upper(name)) place = static_cast<int>(i) + 1;
    if (place == 0)
        throw OptionError{"--open: \"" + name + "\" is not among the files the program's own Open lists here"};
    Script opening = parse_script(program.open_steps(place));
    if (script)
        for (const ScriptStep& step : script->steps) opening.steps.push_back(step);
    return opening;
}

// Nothing (after one line on standard error) when the command line is bad.
std::optional<RunSetup> prepare(int argc, char** argv, const Program& program) {
    RunSetup setup;
    try {
        setup.options = parse_options(argc, argv);
        if (setup.options.help || setup.options.version) return setup;
        if (std::optional<std::string> problem = option_file_problem(setup.options)) {
            std::fprintf(stderr, "%s: %s\n", program.name, problem->c_str());
            return std::nullopt;
        }
        if (setup.options.script_path) setup.script = load_script(*setup.options.script_path);
        if (setup.options.open_name) setup.script = with_open_steps(program, *setup.options.open_name, setup.script);
        if (setup.script) {
            if (std::optional<std::string> problem = script_picture_problem(*setup.script)) {
                std::fprintf(stderr, "%s\n", problem->c_str());
                return std::nullopt;
            }
        }
    } catch (const OptionError& error) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.message.c_str());
        return std::nullopt;
    } catch (const ScriptError& error) {
        std::fprintf(stderr, "%s\n", error.what().c_str());
        return std::nullopt;
    }
    if (const std::optional<std::string>& path = setup.options.log_path) {
        setup.log.reset(std::fopen(path->c_str(), "we"));
        if (!setup.log) {
            std::fprintf(stderr, "%s: cannot open the log \"%s\": %s\n", program.name, path->c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        std::setvbuf(setup.log.get(), nullptr, _IOLBF, 0);  // every line reaches the file as it happens
    }
    if (const std::optional<std::string>& path = setup.options.dump_path) {
        if (std::optional<std::string> problem = dump_problem(*path)) {
            std::fprintf(stderr, "%s: cannot write the dump \"%s\": %s\n", program.name, path->c_str(),
                         problem->c_str());
            return std::nullopt;
        }
    }
    return setup;
}

// --backups DIR, else the host's own choice: the window keeps backups in
// the state folder, a headless run keeps none.
std::string backup_folder(const HostOptions& options, const Host& host) {
    std::error_code ignored;
    if (options.backups_path) {
        return std::filesystem::absolute(*options.backups_path, ignored).lexically_normal().string();
    }
    return host.default_backup_folder().value_or("");
}

// The run's game folder: backups in the folder the options or the host
// chose, a failed one told to the host as well as on standard error.
std::shared_ptr<GameFolder> game_folder(const HostOptions& options, Host& host) {
    safety_net::FolderOptions folder;
    folder.backup_folder = backup_folder(options, host);
    folder.notice = [&host](const std::string& text) { host.notice(text); };
    return safety_net::make_safe_folder(std::move(folder));
}

MachineOptions machine_options(const RunSetup& setup, Host& host) {
    MachineOptions machine;
    machine.game_folder = game_folder(setup.options, host);
    machine.mouse_present = !setup.options.no_mouse;
    machine.video_mode = setup.options.video_mode;
    machine.log = setup.log.get();
    machine.echo_text_to_stdout = true;
    machine.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
    return machine;
}

// The status the program ends with; a main routine that returns ends with 0.
int run_program_main(const Program& program) {
    try {
        program.main();
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

void write_final_dump(const RunSetup& setup, const Program& program) {
    const std::optional<std::string>& path = setup.options.dump_path;
    if (path && !write_screen_dump(*path)) {
        std::fprintf(stderr, "%s: cannot write the dump \"%s\"\n", program.name, path->c_str());
    }
}

// The machine keeps the log it was given until the next install_host, so
// the file stays open until then (or the end of the process): the machine
// never holds a closed file. The previous run's log closes here.
void keep_log_open_until_next_run(LogFile log) {
    static LogFile last_log;
    last_log = std::move(log);
}

// Help and version print and end the run; nothing when the run goes on.
std::optional<int> print_help_or_version(const HostOptions& options, const Program& program) {
    if (options.help) {
        std::fputs(usage_text(program.name).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program.name, kVersion);
        return 0;
    }
    return std::nullopt;
}

// The program on the installed machine; the dump, the exit line and the
// host's shutdown however it ends.
int run_installed(const RunSetup& setup, const Program& program, Host& host) {
    int status = 0;
    try {
        status = process_status(run_program_main(program));
    } catch (...) {
        write_final_dump(setup, program);
        host.shutdown();
        throw;
    }
    write_final_dump(setup, program);
    log_event("exit " + std::to_string(status));
    host.run_ended(status);
    host.shutdown();
    std::fflush(stdout);
    return status;
}

// A game folder that takes no new file fails every save: said at start,
// on standard error and where the person looks.
void tell_if_folder_unwritable(const Program& program, Host& host) {
    if (::access(".", W_OK) == 0) return;
    const std::string line =
        std::string("the game folder cannot be written (") + std::strerror(errno) + "): every save will fail";
    std::fprintf(stderr, "%s: %s\n", program.name, line.c_str());
    host.notice(line);
}

}  // namespace

int run_in_process(int argc, char** argv, const Program& program, HostMaker interactive, FolderWrapper wrap_folder) {
    // A closed standard output (a pipe into "head -1") must not end the
    // run: the echo stops, the dump and the log are still written.
    signal(SIGPIPE, SIG_IGN);
    std::optional<RunSetup> setup = prepare(argc, argv, program);
    if (!setup) return kBadCommandLine;
    if (std::optional<int> status = print_help_or_version(setup->options, program)) return *status;
    std::string error;
    std::unique_ptr<Host> host =
        make_host(HostRequest{program, setup->options, std::move(setup->script)}, interactive, error);
    if (!host) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.empty() ? "cannot open a window" : error.c_str());
        return kBadCommandLine;
    }
    MachineOptions machine = machine_options(*setup, *host);
    if (wrap_folder) machine.game_folder = wrap_folder(std::move(machine.game_folder));
    install_host(host.get(), machine);
    tell_if_folder_unwritable(program, *host);
    keep_log_open_until_next_run(std::move(setup->log));
    return run_installed(*setup, program, *host);
}

int host_main(int argc, char** argv, const Program& program, HostMaker interactive) {
    return run_in_process(argc, argv, program, interactive);
}

}  // namespace pc::runner
