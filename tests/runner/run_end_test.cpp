// How a run ends: the status, the dump written however it ends, the last
// log line, and a program run in place of this one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_main.h"
#include "platform/pc.h"
#include "tests/runner/runner_fixture.h"

namespace {

// Compared for equality, so a dump cut short fails as surely as a missing one.
constexpr std::size_t kDumpSize = 64'768;

void return_at_once() {}
void end_with_zero() { pc::end_program(0); }
void fail_with_file_not_found() { pc::fatal_error(pc::Error::FileNotFound); }
// The loop has no exit of its own: the run can end only inside read_key, once there is no more
// input to give. The tests expect status 3 for that.
[[noreturn]] void read_keys_forever() {
    for (;;) pc::read_key();
}
// Asks for the name in capitals while the tests create other.exe, so the lookup has to ignore case
// even on a file system that does not.
void run_other() { pc::run_program("OTHER.EXE"); }

struct Ending {
    const char* name;
    void (*main)();
    const char* script;
    int status;
};

// RunnerTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class RunEnds : public runner_test::RunnerTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunEnds, WithItsStatusLoggedAndADump) {
    const Ending& ending = GetParam();
    ::testing::internal::CaptureStdout();  // the fatal report is echoed there, and to standard error
    ::testing::internal::CaptureStderr();
    const int status = run_script(ending.main, ending.script, {"--log", "run.log", "--dump", "end.bin"});
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    // Both captures are closed before the first expectation, so a failure message reaches the real
    // output instead of being swallowed.
    EXPECT_EQ(status, ending.status);
    const std::string log = read_file("run.log");
    const std::string last_line = "exit " + std::to_string(ending.status) + "\n";
    // Guards the subtraction below: with a log shorter than the exit line, the unsigned difference
    // would wrap and substr would throw. For status 3 the line is "exit 3\n", 7 characters.
    ASSERT_GE(log.size(), last_line.size());
    EXPECT_EQ(log.substr(log.size() - last_line.size()), last_line) << log;
    EXPECT_EQ(read_file("end.bin").size(), kDumpSize);
}

// The status tells who ended the run. A fatal report stays 1 even when the script runs out while
// it is shown, EndProgram stays 0 with its key unread, and "key a b" serves two reads before the
// third look for input ends the run with 3.
INSTANTIATE_TEST_SUITE_P(
    Table, RunEnds,
    ::testing::Values(Ending{"MainReturns", return_at_once, "", 0},
                      Ending{"EndProgram", end_with_zero, "key a", 0},
                      Ending{"FatalReportScriptRanOut", fail_with_file_not_found, "", 1},
                      Ending{"FatalReportKey", fail_with_file_not_found, "key a\nkey b", 1},
                      Ending{"ScriptRanOut", read_keys_forever, "key a b", 3},
                      Ending{"EmptyScript", read_keys_forever, "", 3}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

class RunEntry : public runner_test::RunnerTest {};

TEST_F(RunEntry, HeadlessWithoutAScriptEndsAtTheFirstLookForInput) {
    EXPECT_EQ(run(read_keys_forever, {"--headless"}), 3);
}

// run does not start the other program: it returns 0 and passes the path found back through
// run_path.
TEST_F(RunEntry, AProgramRunInItsPlaceIsHandedToTheCaller) {
    write_file("other.exe", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod("other.exe", 0755), 0);
    std::string run_path;
    EXPECT_EQ(run(run_other, {"--headless", "--log", "run.log"}, &run_path), 0);
    // 10 is the length of "/other.exe"; a shorter path would make the subtraction below wrap.
    ASSERT_GE(run_path.size(), 10u);
    EXPECT_EQ(run_path.substr(run_path.size() - 10), "/other.exe");
    // The run ends when that program does: whoever starts it writes the exit line.
    EXPECT_EQ(read_file("run.log").find("exit "), std::string::npos);
}

// The whole entry in a child process, as a real program runs; its exit
// status, with standard output on `out_fd` when that is given.
int host_main_in_child(void (*main)(), std::vector<std::string> args, int out_fd = -1) {
    // fork copies unwritten stdio buffers too, and the same text could then come out of both
    // processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
        // The program name goes in before the pointers are taken, since inserting moves the
        // strings that argv points into. args must outlive the call for the same reason.
        args.insert(args.begin(), "testprog");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // _Exit leaves at once, so the child never returns into GoogleTest to run the remaining
        // tests or its exit handlers a second time.
        std::_Exit(pc::host_main(static_cast<int>(args.size()), argv.data(), pc::Program{"testprog", "Test", main},
                                 nullptr));
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child) return -1;
    // Death by a signal is put above the range of exit statuses, 0 to 255, so the two cannot be
    // confused: SIGTERM, 15, gives 1015.
    if (!WIFEXITED(wait_status)) return 1000 + WTERMSIG(wait_status);
    return WEXITSTATUS(wait_status);
}

// Returns the last line with its newline. The search starts before the final newline: in "a\nexit
// 0\n" the size is 9, end is 8, the search from 7 finds the newline at 1, and the text from 2 on
// is "exit 0\n". Text with a single line comes back whole.
std::string last_line(const std::string& text) {
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

struct InPlaceCase {
    const char* name;
    const char* other;  // the program run in place
    int status;
};

class RunInPlace : public runner_test::RunnerTest, public ::testing::WithParamInterface<InPlaceCase> {};

// The exit line is the status the process really ends with: the other
// program's own, or 0 when it could not be started (which is said).
TEST_P(RunInPlace, TheExitLineIsTheStatusTheProcessEndsWith) {
    write_file("other.exe", GetParam().other);
    ASSERT_EQ(chmod("other.exe", 0755), 0);
    ::testing::internal::CaptureStderr();
    const int status = host_main_in_child(run_other, {"--headless", "--log", "run.log"});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(last_line(read_file("run.log")), "exit " + std::to_string(GetParam().status) + "\n");
    // The file exists and may be executed, but the interpreter on its first line does not exist.
    // The system reports that as a missing file, hence the second text.
    if (std::string(GetParam().name) == "CannotStart") {
        EXPECT_NE(errors.find("cannot start"), std::string::npos) << errors;
        EXPECT_NE(errors.find("No such file"), std::string::npos) << errors;
    }
}

// KilledBySignal expects 143, the shell's way of reporting signal 15. The child must exit normally
// with that number; if the signal ended the child itself, the helper would return 1015.
INSTANTIATE_TEST_SUITE_P(Table, RunInPlace,
                         ::testing::Values(InPlaceCase{"EndsWithZero", "#!/bin/sh\nexit 0\n", 0},
                                           InPlaceCase{"EndsWithFive", "#!/bin/sh\nexit 5\n", 5},
                                           InPlaceCase{"KilledBySignal", "#!/bin/sh\nkill -TERM $$\n", 128 + 15},
                                           InPlaceCase{"CannotStart", "#!/no/such/shell\n", 0}),
                         [](const ::testing::TestParamInfo<InPlaceCase>& info) { return info.param.name; });

// Ends with an explicit 0, so any other status in the test below comes from the output and not
// from the program.
void print_lines_in_text_mode() {
    for (int i = 0; i < 200; ++i) pc::print_text("a line nobody reads any more", true);
    pc::end_program(0);
}

// `| head -1`: the reader goes away; the run carries on to its end.
TEST_F(RunEntry, AClosedStandardOutputStillEndsWithTheDumpAndTheExitLine) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // Closed before the fork, so the child does not inherit a read end and the pipe has no reader
    // at all. Writing to it raises SIGPIPE, which by default ends the process; the helper would
    // then return 1013 instead of 0.
    close(pipe_ends[0]);
    const int status = host_main_in_child(print_lines_in_text_mode,
                                          {"--headless", "--log", "run.log", "--dump", "end.bin"}, pipe_ends[1]);
    close(pipe_ends[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("end.bin").size(), kDumpSize);
    EXPECT_EQ(last_line(read_file("run.log")), "exit 0\n");
}

// A dump that could not be written at the end is refused before the
// program starts, as a log that cannot be opened is.
TEST_F(RunEntry, ADumpPathThatCannotBeWrittenIsRefusedBeforeTheStart) {
    // One path lacks its parent folder, the other names a folder that exists, so both ways of
    // failing to open the file are tried.
    ASSERT_EQ(mkdir("a-folder", 0755), 0);
    for (const char* path : {"no/such/folder/end.bin", "a-folder"}) {
        // Static so that the lambda can set it without a capture; a lambda with captures would not
        // convert to the plain function pointer of a program's main. It is reset for each path
        // because it outlives the round.
        static bool ran;
        ran = false;
        ::testing::internal::CaptureStderr();
        const int status = run([] { ran = true; }, {"--headless", "--dump", path});
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << path;
        EXPECT_FALSE(ran) << path;
        EXPECT_NE(errors.find("cannot write the dump"), std::string::npos) << errors;
        // One newline means one line of message, with no usage text or second error after it.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    EXPECT_TRUE(std::filesystem::is_empty("a-folder"));  // the probe leaves nothing
}

TEST_F(RunEntry, HostMainStartsTheProgramRunInItsPlace) {
    // The script writes down the path it was started by, which proves that it ran and under which
    // name.
    write_file("other.exe", "#!/bin/sh\necho \"$0\" > started.txt\n");
    ASSERT_EQ(chmod("other.exe", 0755), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char name[] = "testprog";
        char headless[] = "--headless";
        char* argv[] = {name, headless, nullptr};
        // The 100 is added after host_main returns. A started program ending with 0 therefore
        // gives 100, while a process replaced by that program would end with plain 0.
        std::_Exit(pc::host_main(2, argv, pc::Program{"testprog", "Test program", run_other}, nullptr) + 100);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 100) << "host_main returns the started program's own status";
    const std::string started = read_file("started.txt");
    EXPECT_NE(started.find("other.exe"), std::string::npos) << started;
}

}  // namespace
