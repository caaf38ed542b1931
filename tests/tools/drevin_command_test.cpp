// The drevin command itself: its help, an unknown or missing command, init
// in the current folder or a new one, the standard output checked at the end
// of every command, and every name it prints quoted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DrevinCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("DREVIN_BUILD_DIR");
        if (!build) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)";
        drevin = std::string(build) + "/tools/drevin";
        std::string pattern = (fs::temp_directory_path() / "drevin-cmd-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    struct Run {
        int status;
        std::string out, err;
    };
    // The command in the scratch folder, with its own state folder there.
    Run run(const std::string& words, const std::string& stdout_to = "") const {
        const std::string out = dir + "/.out", err = dir + "/.err";
        const std::string command = "cd '" + dir + "' && XDG_STATE_HOME='" + dir + "/.state' " + drevin + " " + words +
                                    " >" + (stdout_to.empty() ? out : stdout_to) + " 2>" + err;
        const int status = WEXITSTATUS(std::system(command.c_str()));
        return {status, stdout_to.empty() ? slurp(out) : "", slurp(err)};
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

    std::string drevin, dir;
};

TEST_F(DrevinCommand, InitHelpAndUnknownCommands) {
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("-h").out, run("--help").out);
    EXPECT_EQ(run("init").status, 0);
    EXPECT_EQ(fs::file_size(fs::path(dir) / "DREVIN.FNT"), 12295u);
    // What init wrote is a message: on the standard error, none with --quiet.
    const Run sub = run("init sub");
    EXPECT_EQ(sub.status, 0);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "sub" / "pellicor.com"));
    EXPECT_EQ(sub.out, "");
    EXPECT_NE(sub.err.find("wrote sub/DREVIN.FNT (12295 bytes)\n"), std::string::npos) << sub.err;
    const Run quiet = run("init --quiet other");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_TRUE(fs::exists(fs::path(dir) / "other" / "DREVIN.PAL"));
}

// A slip of the command line: one line on the standard error naming it and
// pointing to --help, nothing on the standard output, status 2.
TEST_F(DrevinCommand, AUsageSlipIsOneLineAndStatusTwo) {
    const struct {
        const char* words;
        const char* names;
    } slips[] = {
        {"", "no command given"},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"sen", "sen needs a command"},
        {"sen frob", "unknown command \"sen frob\""},
        {"sen check", "sen check takes one or more scenario files"},
        {"sen show --frob x.sen", "unknown option --frob"},
        {"pal export a.pal --to bmp -o x", "--to takes gpl"},
        {"sessions resume x", "no session x"},
        {"help sen2", "no command \"sen2\" to help with"},
        {"init a b", "init takes at most one folder"},
    };
    for (const auto& slip : slips) {
        SCOPED_TRACE(slip.words);
        const Run r = run(slip.words);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(slip.names), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help)\n"), std::string::npos) << r.err;
    }
    // help COMMAND is COMMAND --help.
    EXPECT_EQ(run("help sen").out, run("sen --help").out);
    EXPECT_EQ(run("help sen show").out, run("sen show --help").out);
    EXPECT_NE(run("help sen").out.find("usage: drevin sen COMMAND"), std::string::npos);
}

// A report that cannot be written is no success: every command that prints
// to a full standard output ends with status 1 and says so in one line.
TEST_F(DrevinCommand, AFullStandardOutputIsAFailure) {
    ASSERT_EQ(run("init --quiet").status, 0);
    ASSERT_EQ(run("pal export DREVIN.PAL --to gpl -o d.gpl --quiet").status, 0);
    ASSERT_EQ(run("pal import d.gpl -o A.sen.pal --quiet").status, 0);
    std::ofstream(dir + "/Z.sen", std::ios::binary) << std::string(1092, '\0');
    for (const char* words : {"--help",
                              "--version",
                              "help",
                              "sen --help",
                              "sen show Z.sen",
                              "sen show Z.sen --json",
                              "sen check Z.sen",
                              "sen check Z.sen --json",
                              "sen to-text Z.sen",
                              "pal show DREVIN.PAL",
                              "pal show DREVIN.PAL --json",
                              "pal check DREVIN.PAL",
                              "pal check DREVIN.PAL --json",
                              "pal diff DREVIN.PAL A.sen.pal",
                              "backups",
                              "backups --json",
                              "sessions",
                              "sessions --json",
                              "fnt to-text DREVIN.FNT",
                              "pal export DREVIN.PAL --to hex -o -"}) {
        SCOPED_TRACE(words);
        const Run ok = run(words, "/dev/null");
        const Run full = run(words, "/dev/full");
        EXPECT_EQ(full.status, ok.status == 0 ? 1 : ok.status) << full.err;
        EXPECT_NE(full.err.find("drevin: cannot write the standard output"), std::string::npos) << full.err;
        EXPECT_EQ(lines(full.err), lines(ok.err) + 1) << full.err;
    }
}

// A name with a terminal's control bytes is printed quoted everywhere: the
// reports, their error lines, what was written.
TEST_F(DrevinCommand, EveryNameItPrintsIsQuoted) {
    ASSERT_EQ(run("init --quiet").status, 0);
    const std::string raw = "\x1b]0;x\a", shown = "\\x1B]0;x\\x07";
    const std::string sen = raw + ".sen";
    std::ofstream(dir + "/" + sen, std::ios::binary) << std::string(1092, '\0');
    std::ofstream(dir +
                      "/\xc2\x9b"
                      "2J.PAL",
                  std::ios::binary)
        << slurp(dir + "/DREVIN.PAL");
    // The shell takes the names from the environment.
    ::setenv("ODD", raw.c_str(), 1);
    ::setenv("C1", "\xc2\x9b", 1);
    const std::string odd = "\"$ODD\"";
    for (const std::string& words : std::vector<std::string>{
             "sen check " + odd + ".sen", "sen show " + odd + ".sen", "sen check " + odd + "-gone.sen",
             "sen show " + odd + "-gone.sen", "sen render " + odd + ".sen -o " + odd + ".png",
             "sen to-text " + odd + ".sen -d " + odd + "-text", "pal show \"$C1\"2J.PAL", "pal check \"$C1\"2J.PAL",
             "pal diff DREVIN.PAL " + odd + ".PAL", "sen from-text " + odd + ".txt -o x.sen", "sessions resume " + odd,
             "init " + odd + "-folder"}) {
        SCOPED_TRACE(words);
        const Run r = run(words);
        const std::string both = r.out + r.err;
        EXPECT_EQ(both.find('\x1b'), std::string::npos) << both;
        EXPECT_EQ(both.find("\xc2\x9b"), std::string::npos) << both;
        EXPECT_TRUE(both.find(shown) != std::string::npos || both.find("\\u009B") != std::string::npos) << both;
    }
}

}  // namespace
