// Runs small in-test programs through the real entry (run_in_process), each
// test in a fresh temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runner/host_main.h"

namespace runner_test {

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs main as program "testprog" with these host options.
    int run(void (*main)(), std::vector<std::string> args);
    // --headless with a script of these lines (in the file "test.script").
    int run_script(void (*main)(), const std::string& script, std::vector<std::string> more_args = {});

    static void write_file(const std::string& name, const std::string& contents);
    static std::string read_file(const std::string& name);

private:
    std::string old_dir_;
    std::string dir_;
};

}  // namespace runner_test
