// How a run ends: the status, the dump written however it ends, the last
// log line, and a program run in place of this one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/host_main.h"
#include "platform/pc.h"
#include "tests/runner/runner_fixture.h"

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

TEST_F(RunEntry, AProgramRunInItsPlaceIsHandedToTheCaller) {
    write_file("other.exe", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod("other.exe", 0755), 0);
    std::string run_path;
    EXPECT_EQ(run(run_other, {"--headless", "--log", "run.log"}, &run_path), 0);
    ASSERT_GE(run_path.size(), 10u);
    EXPECT_EQ(run_path.substr(run_path.size() - 10), "/other.exe");
    EXPECT_NE(read_file("run.log").find("exit 0\n"), std::string::npos);
}

TEST_F(RunEntry, HostMainStartsTheProgramRunInItsPlace) {
    write_file("other.exe", "#!/bin/sh\necho \"$0\" > started.txt\n");
    ASSERT_EQ(chmod("other.exe", 0755), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char name[] = "testprog";
        char headless[] = "--headless";
        char* argv[] = {name, headless, nullptr};
        std::_Exit(pc::host_main(2, argv, pc::Program{"testprog", "Test program", run_other}, nullptr) + 100);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "the started program's own status";
    const std::string started = read_file("started.txt");
    EXPECT_NE(started.find("other.exe"), std::string::npos) << started;
}

}  // namespace
