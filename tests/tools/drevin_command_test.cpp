// The drevin command itself: its help, an unknown or missing command, and
// init in the current folder or a new one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

TEST(DrevinCommand, InitHelpAndUnknownCommands) {
    const char* build = std::getenv("DREVIN_BUILD_DIR");
    if (!build) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)";
    std::string drevin = std::string(build) + "/tools/drevin";
    std::string pattern = (fs::temp_directory_path() / "drevin-cmd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    auto status = [](const std::string& command) { return WEXITSTATUS(std::system(command.c_str())); };
    EXPECT_EQ(status(drevin + " --help >/dev/null"), 0);
    EXPECT_EQ(status(drevin + " frobnicate 2>/dev/null"), 2);
    EXPECT_EQ(status(drevin + " 2>/dev/null"), 2);
    EXPECT_EQ(status("cd " + pattern + " && " + drevin + " init >/dev/null"), 0);
    EXPECT_EQ(fs::file_size(fs::path(pattern) / "DREVIN.FNT"), 12295u);
    EXPECT_EQ(status(drevin + " init " + pattern + "/sub >/dev/null"), 0);
    EXPECT_TRUE(fs::exists(fs::path(pattern) / "sub" / "pellicor.com"));
    fs::remove_all(pattern);
}

}  // namespace
