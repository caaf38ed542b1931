/*
 * Gives each test a temporary directory as its current folder and starts programs there through
 * run_in_process. The helpers use relative names, so they depend on the directory change in SetUp,
 * which TearDown undoes.
 */
#include "tests/platform/runner/runner_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdl/window_host.h"

namespace runner_test {

void RunnerTest::SetUp() {
    old_dir_ = std::filesystem::current_path().string();
    // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "runner_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void RunnerTest::TearDown() {
    // Leave the directory before removing it; the error_code overload keeps a failed removal from
    // throwing.
    EXPECT_EQ(chdir(old_dir_.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

int RunnerTest::run(void (*main)(), std::vector<std::string> args) {
    args.insert(args.begin(), "testprog");
    // Pointers are taken only after the insert, which may move the strings.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pc::runner::Program program{"testprog", "Test program", main};
    return pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(), program, &pc::sdl::make_window_host);
}

int RunnerTest::run_script(void (*main)(), const std::string& script, std::vector<std::string> more_args) {
    write_file("test.script", script);
    std::vector<std::string> args = {"--headless", "--script", "test.script"};
    args.insert(args.end(), more_args.begin(), more_args.end());
    return run(main, args);
}

void RunnerTest::write_file(const std::string& name, const std::string& contents) {
    std::ofstream(name, std::ios::binary) << contents;
}

// A file that cannot be opened reads as an empty string.
std::string RunnerTest::read_file(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace runner_test
