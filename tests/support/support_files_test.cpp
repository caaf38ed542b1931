// The support files and what puts the missing ones in a folder (drevin
// init): sizes, contents, never replacing a file, and our mode-restoring
// program running.
#include "support/support_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "formats/default_palette.h"
#include "formats/font_file.h"
#include "formats/palette_file.h"
#include "shared/font.h"
#include "support/font_art.h"
#include "tests/common/scratch_mount.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps sizes and bytes exact. A file that cannot be opened comes back as an empty
// string, not as an error.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the bytes
// can be read back at once.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class InitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and pattern then
        // holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "drevin-init-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Owner rights come back first, because entries cannot be removed from a folder left
        // read-only. The error_code overloads keep clean-up from throwing.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    // Returns 0 on success. Messages from repeated calls in one test pile up in report_.
    int init(const fs::path& where) { return support::install_support_files(where.string(), report_); }

    fs::path dir_;
    std::ostringstream report_;
};

TEST_F(InitTest, WritesTheThreeFilesWithTheirSizesIntoANewFolder) {
    // Neither "a" nor "game" exists yet, so the whole chain of folders has to be made.
    fs::path game = dir_ / "a" / "game";
    ASSERT_EQ(init(game), 0);
    EXPECT_EQ(fs::file_size(game / "DREVIN.FNT"), 12295u);
    EXPECT_EQ(fs::file_size(game / "DREVIN.PAL"), 876u);
    EXPECT_EQ(fs::file_size(game / "pellicor.com"), 12312u);
    EXPECT_NE(fs::status(game / "pellicor.com").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 3);  // no temporaries
    EXPECT_NE(report_.str().find("wrote"), std::string::npos);
}

TEST_F(InitTest, NeverReplacesAFileInAnyCase) {
    // Both names differ from the installed spelling only in case. On a case-sensitive disk a plain
    // lookup would miss them and add a second copy.
    write_file(dir_ / "drevin.fnt", "mine");
    write_file(dir_ / "Pellicor.COM", "#!/bin/sh\n");
    ASSERT_EQ(init(dir_), 0);
    EXPECT_EQ(read_file(dir_ / "drevin.fnt"), "mine");
    EXPECT_EQ(read_file(dir_ / "Pellicor.COM"), "#!/bin/sh\n");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"drevin.fnt", "Pellicor.COM", "DREVIN.PAL"}));
    EXPECT_EQ(fs::file_size(dir_ / "DREVIN.PAL"), 876u);
    EXPECT_NE(report_.str().find("left alone"), std::string::npos);
    EXPECT_NE(report_.str().find("12295"), std::string::npos);  // says the size is not the expected one

    // The palette came from the first run, but once it is there it is kept like any other file,
    // even with changed contents.
    write_file(dir_ / "DREVIN.PAL", "changed");
    ASSERT_EQ(init(dir_), 0);
    EXPECT_EQ(read_file(dir_ / "DREVIN.PAL"), "changed");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

// Ours (the pattern both the editors and drevin write) and held by no
// writer: left by a save that was killed. A locked one is a save going on.
TEST_F(InitTest, RemovesOnlyStaleTemporaryFilesOfOurs) {
    // Access and modification time, both far in the past, so that a file which survives was not
    // spared for being recent.
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    // Only the first name has both the leading dot and the ".drevin-" part; each of the others
    // lacks one of them.
    for (const char* name : {".LEVEL.SEN.drevin-Ab12Cd", ".LEVEL.SEN.Ab12Cd", "LEVEL.SEN.drevin-Ab12Cd"}) {
        write_file(dir_ / name, "half");
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), long_ago, 0), 0);
    }
    // A save going on holds its temporary locked, whatever its age.
    write_file(dir_ / ".NEW.PAL.drevin-zz99zz", "going on");
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / ".NEW.PAL.drevin-zz99zz").c_str(), long_ago, 0), 0);
    // flock belongs to the open file description, so this lock also holds against a separate open
    // within the same process. A read-only descriptor is enough, and it must stay open until init
    // returns.
    const int writer = ::open((dir_ / ".NEW.PAL.drevin-zz99zz").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ASSERT_EQ(init(dir_), 0);
    ::close(writer);
    EXPECT_FALSE(fs::exists(dir_ / ".LEVEL.SEN.drevin-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir_ / ".LEVEL.SEN.Ab12Cd")) << "not our pattern";
    EXPECT_TRUE(fs::exists(dir_ / "LEVEL.SEN.drevin-Ab12Cd")) << "not hidden: not ours";
    EXPECT_TRUE(fs::exists(dir_ / ".NEW.PAL.drevin-zz99zz")) << "a live writer's";
    EXPECT_NE(report_.str().find("removed 1 temporary file"), std::string::npos) << report_.str();
}

TEST_F(InitTest, FailsWithAMessageWhenTheFolderCannotBeMade) {
    // A regular file can be neither the target folder nor a parent of it; the two calls try one
    // case each.
    write_file(dir_ / "plain", "x");
    EXPECT_NE(init(dir_ / "plain"), 0);
    EXPECT_NE(init(dir_ / "plain" / "below"), 0);
    EXPECT_NE(report_.str().find("drevin: cannot"), std::string::npos);
}

TEST_F(InitTest, FailsInAReadOnlyFolderWithoutLeavingAnything) {
    {
        test_support::ReadOnlyFolder read_only(dir_);
        if (!read_only.ok()) GTEST_SKIP() << "no right to make a folder read-only for root";
        EXPECT_NE(init(dir_), 0);
    }
    // The folder started empty, so even one entry would be a partial or temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
}

TEST_F(InitTest, PellicorRunsAndExitsZeroWithOrWithoutTheRecord) {
    ASSERT_EQ(init(dir_), 0);
    // Neither input nor output is a terminal here. The && makes a failed cd count as a failure
    // too.
    std::string run = "cd '" + dir_.string() + "' && ./pellicor.com </dev/null >out.txt 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0);
    // The explicit length 4 keeps the zero bytes, which would otherwise end the literal after
    // \x13; the record is 84 bytes long.
    std::string record = std::string(80, ' ') + std::string("\x13\0\0\0", 4);
    write_file(dir_ / "Tolmere.dat", record);
    EXPECT_EQ(std::system(run.c_str()), 0);
    // The second run truncated out.txt, so this sees that run's output alone.
    EXPECT_EQ(read_file(dir_ / "out.txt"), "");  // not a terminal: nothing written
    EXPECT_EQ(read_file(dir_ / "pellicor.com").rfind("#!/bin/sh\n", 0), 0u);
}

// What a program writes to a terminal: it runs with its standard output on
// a pseudo-terminal, whose other side is read until the program ends.
std::string terminal_output(const fs::path& dir, const char* program) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's own controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "<no pseudo-terminal>";
    const std::string slave_name = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        // Only standard output moves to the terminal; input and error stay those of the test.
        const int slave = open(slave_name.c_str(), O_RDWR);
        dup2(slave, STDOUT_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(program, program, static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output the child
        // inherited from the test.
        _exit(127);
    }
    std::string out;
    char buffer[256];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        // Gives up after five seconds without output, so a silent program cannot hold this loop
        // forever.
        if (poll(&ready, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the terminal's last user is gone
        out.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return out;
}

// It leaves the terminal's colours and cursor as they usually are, and no
// screen it never entered (leaving one moves the cursor home in xterm).
TEST_F(InitTest, PellicorOnATerminalOnlyResetsAttributesAndCursor) {
    ASSERT_EQ(init(dir_), 0);
    const std::string out = terminal_output(dir_, "./pellicor.com");
    // Without its final letter the sequence matches both entering and leaving the alternate
    // screen.
    EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[H"), std::string::npos) << out;
    EXPECT_EQ(out, "\x1b[0m\x1b[?25h");
}

TEST(SupportFiles, FontLightsOnlyDrawableCellsWithinEachAdvance) {
    auto table = formats::decode_font_file(support::drevin_font_file());
    ASSERT_TRUE(table.has_value());
    // Codes vary fastest, then columns, then rows, and 768 is 128 * 6. Code 65 at column 2, row 3
    // is 65 + 256 + 2304 = 2625.
    auto cell = [&](int code, int column, int row) { return (*table)[code + 128 * column + 768 * row]; };
    for (int code = 0; code < 128; ++code) {
        SCOPED_TRACE(code);
        int lit = 0, widest = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 6; ++column) {
                int16_t value = cell(code, column, row);
                ASSERT_TRUE(value == 0 || value == 1);
                if (value != 1) continue;
                EXPECT_TRUE(row >= 1 && column >= 1);
                ++lit;
                // Ends as the rightmost lit column, or 0 for a blank glyph.
                widest = std::max(widest, column);
            }
        // Besides 0, 24 and 25 this covers 33 to 126; space and 127 must stay blank.
        bool drawn = code == 0 || code == 24 || code == 25 || (code > 32 && code < 127);
        EXPECT_EQ(lit > 0, drawn);
        // A glyph ends before the next character starts.
        EXPECT_LT(widest, shared::char_advance(static_cast<unsigned char>(code)));
    }
}

TEST(SupportFiles, PaletteIsTheDefaultPalette) {
    std::vector<std::byte> file = support::drevin_palette_file();
    ASSERT_EQ(file.size(), 876u);
    auto table = formats::decode_palette_file(file);
    ASSERT_TRUE(table.has_value());
    auto expected = formats::default_palette();
    for (int n = 0; n < 145; ++n) {
        EXPECT_EQ((*table)[n].red, expected[n].red) << n;
        EXPECT_EQ((*table)[n].blue, expected[n].blue) << n;
    }
}

TEST(FontArt, MalformedArtNamesTheLine) {
    struct Case {
        std::string art;
        std::string error;
    };
    const std::string rows = ".....\n.....\n.....\n.....\n.....\n.....\n.....\n";
    const std::vector<Case> cases = {
        {"; comment\n\ncode 65 A\n" + rows, ""},
        {"code 128\n" + rows, "line 1: expected \"code N\" with N from 0 to 127"},
        {"glyph 65\n" + rows, "line 1: expected \"code N\" with N from 0 to 127"},
        {"code 65\n" + rows.substr(0, 30) + "..#.\n", "line 7: expected a row of five '#' or '.'"},
        {"code 65\n.....\n", "line 3: expected a row of five '#' or '.'"},
        {"code 65\n" + rows + "code 65\n" + rows, "line 9: code 65 drawn twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        EXPECT_EQ(support::parse_font_art(c.art).error, c.error);
    }
}

}  // namespace
