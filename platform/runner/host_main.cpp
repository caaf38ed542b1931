// The programs' entry: host options, script and log, the host, the program's
// own main routine, and what is left to do however the run ends.
#include "platform/host_main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/runner/options.h"
#include "platform/script.h"
#include "platform/snapshot.h"

namespace pc {
namespace {

constexpr const char* kVersion = "0.1.0";
constexpr int kBadCommandLine = 2;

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

// Nothing (after one line on standard error) when the command line is bad.
std::optional<RunSetup> prepare(int argc, char** argv, const Program& program) {
    RunSetup setup;
    try {
        setup.options = parse_options(argc, argv);
        if (setup.options.help || setup.options.version) return setup;
        if (setup.options.script_path) setup.script = load_script(*setup.options.script_path);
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

MachineOptions machine_options(const RunSetup& setup, const Host& host) {
    MachineOptions machine;
    machine.backup_folder = backup_folder(setup.options, host);
    machine.mouse_present = !setup.options.no_mouse;
    machine.video_mode = setup.options.video_mode;
    machine.log = setup.log.get();
    machine.echo_text_to_stdout = true;
    machine.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
    return machine;
}

// The status the program ends with; a main routine that returns ends with 0.
int run_program_main(const Program& program, std::string* run_path) {
    try {
        program.main();
        return 0;
    } catch (const ProgramEnd& end) {
        if (run_path) *run_path = end.run_path;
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
int run_installed(const RunSetup& setup, const Program& program, Host& host, std::string* run_path) {
    int status = 0;
    try {
        status = run_program_main(program, run_path);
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

}  // namespace

int run_in_process(int argc, char** argv, const Program& program, std::string* run_path,
                   HostMaker interactive) {
    if (run_path) run_path->clear();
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
    install_host(host.get(), machine_options(*setup, *host));
    keep_log_open_until_next_run(std::move(setup->log));
    return run_installed(*setup, program, *host, run_path);
}

int host_main(int argc, char** argv, const Program& program, HostMaker interactive) {
    std::string run_path;
    const int status = run_in_process(argc, argv, program, &run_path, interactive);
    if (run_path.empty()) return status;
    std::fflush(nullptr);
    std::vector<char*> args = {run_path.data(), nullptr};
    execv(run_path.c_str(), args.data());
    std::fprintf(stderr, "%s: cannot start \"%s\": %s; the display was put back\n", program.name,
                 run_path.c_str(), std::strerror(errno));
    return 0;
}

}  // namespace pc
