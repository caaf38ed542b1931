// How a run ends: the status, the dump written however it ends, the last
// log line, and a program run in place of this one (never started).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/runner/host_main.h"
#include "tests/common/scratch_mount.h"
#include "tests/platform/runner/runner_fixture.h"

namespace {

constexpr std::size_t kDumpSize = 64'768;

void return_at_once() {}
void end_with_zero() { pc::end_program(0); }
void fail_with_file_not_found() { pc::fatal_error(pc::Error::FileNotFound); }
[[noreturn]] void read_keys_forever() {
    for (;;) pc::read_key();
}
void run_other() { pc::run_program("OTHER.EXE"); }

struct Ending {
    const char* name;
    void (*main)();
    const char* script;
    int status;
};

void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

class RunEnds : public runner_test::RunnerTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunEnds, WithItsStatusLoggedAndADump) {
    const Ending& ending = GetParam();
    ::testing::internal::CaptureStdout();  // the fatal report is echoed there, and to standard error
    ::testing::internal::CaptureStderr();
    const int status = run_script(ending.main, ending.script, {"--log", "run.log", "--dump", "end.bin"});
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, ending.status);
    const std::string log = read_file("run.log");
    const std::string last_line = "exit " + std::to_string(ending.status) + "\n";
    ASSERT_GE(log.size(), last_line.size());
    EXPECT_EQ(log.substr(log.size() - last_line.size()), last_line) << log;
    EXPECT_EQ(read_file("end.bin").size(), kDumpSize);
}

INSTANTIATE_TEST_SUITE_P(Table, RunEnds,
                         ::testing::Values(Ending{"MainReturns", return_at_once, "", 0},
                                           Ending{"EndProgram", end_with_zero, "key a", 0},
                                           Ending{"FatalReportScriptRanOut", fail_with_file_not_found, "", 1},
                                           Ending{"FatalReportKey", fail_with_file_not_found, "key a\nkey b", 1},
                                           Ending{"ScriptRanOut", read_keys_forever, "key a b", 3},
                                           Ending{"EmptyScript", read_keys_forever, "", 3}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

class RunEntry : public runner_test::RunnerTest {};

TEST_F(RunEntry, HeadlessWithAnEmptyScriptEndsAtTheFirstLookForInput) {
    EXPECT_EQ(run(read_keys_forever, {"--headless", "--script", "/dev/null"}), 3);
}

// Every save would fail there: said once, at start, before the program
// shows anything; a folder that takes files says nothing.
TEST_F(RunEntry, AGameFolderThatCannotBeWrittenIsSaidAtStart) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run([] {}, {"--headless", "--script", "/dev/null"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    test_support::ReadOnlyFolder read_only(std::filesystem::current_path());
    if (!read_only.ok()) GTEST_SKIP() << "no right to make a folder read-only for root";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run([] {}, {"--headless", "--script", "/dev/null"}), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string why = geteuid() == 0 ? "Read-only file system" : "Permission denied";
    EXPECT_EQ(said, "testprog: the game folder cannot be written (" + why + "): every save will fail\n");
}

// The whole entry in a child process, as a real program runs; its exit
// status, with standard output on `out_fd` when that is given.
int host_main_in_child(void (*main)(), std::vector<std::string> args, int out_fd = -1) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
        args.insert(args.begin(), "testprog");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::_Exit(pc::runner::host_main(static_cast<int>(args.size()), argv.data(),
                                         pc::runner::Program{"testprog", "Test", main}, nullptr));
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child) return -1;
    if (!WIFEXITED(wait_status)) return 1000 + WTERMSIG(wait_status);
    return WEXITSTATUS(wait_status);
}

std::string last_line(const std::string& text) {
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// A program run in the program's place is never started from the folder,
// whatever it holds: the process ends with 0, and so does the log.
TEST_F(RunEntry, NothingIsStartedInTheProgramsPlace) {
    for (const char* other : {"#!/bin/sh\necho ran > started.txt\nexit 5\n", "#!/bin/sh\nkill -TERM $$\n"}) {
        write_file("other.exe", other);
        ASSERT_EQ(chmod("other.exe", 0755), 0);
        std::filesystem::remove("run.log");  // a file of the folder, which --log never replaces
        EXPECT_EQ(host_main_in_child(run_other, {"--headless", "--script", "/dev/null", "--log", "run.log"}), 0)
            << other;
        EXPECT_EQ(last_line(read_file("run.log")), "exit 0\n") << other;
        EXPECT_FALSE(std::filesystem::exists("started.txt")) << other;
    }
}

void print_lines_in_text_mode() {
    for (int i = 0; i < 200; ++i) pc::print_text("a line nobody reads any more", true);
    pc::end_program(0);
}

// `| head -1`: the reader goes away; the run carries on to its end.
TEST_F(RunEntry, AClosedStandardOutputStillEndsWithTheDumpAndTheExitLine) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    const int status = host_main_in_child(
        print_lines_in_text_mode, {"--headless", "--script", "/dev/null", "--log", "run.log", "--dump", "end.bin"},
        pipe_ends[1]);
    close(pipe_ends[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("end.bin").size(), kDumpSize);
    EXPECT_EQ(last_line(read_file("run.log")), "exit 0\n");
}

// A dump that could not be written at the end is refused before the
// program starts, as a log that cannot be opened is.
TEST_F(RunEntry, ADumpPathThatCannotBeWrittenIsRefusedBeforeTheStart) {
    ASSERT_EQ(mkdir("a-folder", 0755), 0);
    for (const char* path : {"no/such/folder/end.bin", "a-folder"}) {
        static bool ran;
        ran = false;
        ::testing::internal::CaptureStderr();
        const int status = run([] { ran = true; }, {"--headless", "--script", "/dev/null", "--dump", path});
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << path;
        EXPECT_FALSE(ran) << path;
        EXPECT_NE(errors.find("cannot write the dump"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    EXPECT_TRUE(std::filesystem::is_empty("a-folder"));  // the probe leaves nothing
}

}  // namespace
