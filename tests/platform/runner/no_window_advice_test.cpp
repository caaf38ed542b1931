// The line a program gives where no window can open says what works where
// it runs: in a checkout's build, the checkout's run script (the page is
// `run web`); installed, its own headless command line, with no ./run.
#include "platform/runner/no_window_advice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(NoWindowAdvice, InTheBuildTreeTheCheckoutsRunServesThePage) {
    // The test binary lies in the build's tree, as the programs beside it do.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    for (const fs::path& program : {self, self.parent_path().parent_path() / "tavorin" / "tavorin"}) {
        SCOPED_TRACE(program.string());
        const std::string advice = pc::runner::what_works_without_a_window("tavorin", program);
        const std::string before = "use --headless with a --script, or ";
        const std::string after = "/run web for the browser";
        ASSERT_TRUE(advice.starts_with(before) && advice.ends_with(after)) << advice;
        const fs::path checkout = advice.substr(before.size(), advice.size() - before.size() - after.size());
        EXPECT_TRUE(fs::is_regular_file(checkout / "run")) << checkout;
        EXPECT_TRUE(fs::is_regular_file(checkout / "programs.txt")) << checkout;
    }
}

TEST(NoWindowAdvice, InstalledItIsTheHeadlessCommandLine) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::vector<fs::path> installed = {"/usr/bin/tavorin", "/usr/local/bin/tavorin", "",
                                             // beside the build's tree, not in it
                                             self.parent_path().parent_path().string() + "-stage/bin/tavorin"};
    for (const fs::path& program : installed) {
        SCOPED_TRACE(program.string());
        EXPECT_EQ(pc::runner::what_works_without_a_window("tavorin", program),
                  "run it headless instead: tavorin --headless --script FILE (see man tavorin)");
    }
}

}  // namespace
