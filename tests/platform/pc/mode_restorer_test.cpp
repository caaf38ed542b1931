// Kolvane without a mouse, started from a terminal: the PC's own
// mode-restoring program gives the terminal its usual state back exactly as
// our pellicor.com did when it was run (attributes off, the cursor shown),
// and the folder's pellicor.com, whatever it holds, is never run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/support_files.h"

namespace {

namespace fs = std::filesystem;

struct TerminalRun {
    std::string output;  // as the terminal got it
    int status = -1;
};

// The program with a pseudo-terminal as its standard input and output,
// whose other side is read until the program ends.
TerminalRun run_on_a_terminal(const fs::path& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
    const std::string slave_name = ::ptsname(master);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    char buffer[512];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) break;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the terminal's last user is gone
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::close(master);
    return run;
}

// What the terminal showed when our own pellicor.com was still run.
std::string kolvane_no_mouse_on_a_terminal() {
    const char* lines[] = {"The mouse was not detected.",
                           "This program reqiures that a mouse is present and a  ",
                           "mouse driver installed. ",
                           "If you have a mouse present and the mouse driver is ",
                           "installed , then you may have mouse or driver that  ",
                           "is not compatable with this program.",
                           "If you are trying to start this program from windows ,",
                           "exit windows and start form the dos prompt.",
                           "Press any key to quit",
                           "                     "};
    std::string shown;
    for (const char* line : lines) shown += "\x1b[1;39m" + std::string(line) + "\x1b[0m\r\n";
    return shown + "\x1b[0m\x1b[?25h";
}

TEST(ModeRestorer, TheTerminalGetsWhatOurPellicorGaveAndTheFoldersFileNeverRuns) {
    const char* build = std::getenv("DREVIN_BUILD_DIR");
    if (!build) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)";
    std::string pattern = (fs::temp_directory_path() / "mode-restorer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path game = pattern;
    std::ostringstream report;
    ASSERT_EQ(support::install_support_files(game.string(), report), 0) << report.str();
    std::ofstream(game / "steps.txt") << "key Space\n";
    const std::string program = fs::path(build) / "kolvane" / "kolvane";
    const std::vector<std::string> kolvane = {program,     "--headless", "--no-mouse", "--script",
                                              "steps.txt", "--log",      "run.log"};
    const TerminalRun ours = run_on_a_terminal(game, kolvane);
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.output, kolvane_no_mouse_on_a_terminal());

    // A pellicor.com of the right size that would leave a marker if run.
    std::string hostile = "#!/bin/sh\necho ran > ran.txt\nprintf 'hostile'\nexit 9\n";
    hostile.resize(support::kPellicorSize, '#');
    std::ofstream(game / "pellicor.com", std::ios::binary | std::ios::trunc) << hostile;
    fs::permissions(game / "pellicor.com", fs::perms::owner_all);
    fs::remove(game / "run.log");  // a file of the folder now, which --log never replaces
    const TerminalRun theirs = run_on_a_terminal(game, kolvane);
    EXPECT_EQ(theirs.status, 0);
    EXPECT_EQ(theirs.output, kolvane_no_mouse_on_a_terminal());
    EXPECT_FALSE(fs::exists(game / "ran.txt"));
    std::ifstream log(game / "run.log");
    std::string line, last, before_last;
    while (std::getline(log, line)) {
        before_last = last;
        last = line;
    }
    EXPECT_EQ(before_last, "run pellicor.com");
    EXPECT_EQ(last, "exit 0");
    fs::remove_all(game);
}

}  // namespace
