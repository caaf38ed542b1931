// Where dumps, shots, the log and a recording may land: a device or FIFO is
// written as it is (never replaced, truncated or chmod-ed), a file elsewhere
// is replaced whole keeping its mode, and a script's picture never replaces
// a file of the game folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#include "platform/pc/pc.h"
#include "state/session_journal.h"
#include "tests/platform/runner/runner_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDumpSize = 64'768;

void draw_then_wait() {
    pc::set_graphics_mode();
    pc::set_pixel(0, 0, 4);
    while (pc::read_key().empty()) {
    }
    pc::end_program(0);
}

class PictureTargets : public runner_test::RunnerTest {};

struct stat entry_info(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A device node of our own, like /dev/null: as root, the old writer
// renamed a regular file over it (the system's /dev/null left at 0644).
TEST_F(PictureTargets, ADeviceIsWrittenAsItIsByEveryOption) {
    fs::create_directory("dev");  // beside the game folder's files: a script may not write those
    if (::mknod("dev/null", S_IFCHR | 0620, ::makedev(1, 3)) != 0) GTEST_SKIP() << "no right to make a device node";
    ASSERT_EQ(::chmod("dev/null", 0620), 0);  // whatever the umask
    const auto unchanged = [](const char* after) {
        const struct stat info = entry_info("dev/null");
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << after;
        EXPECT_EQ(info.st_rdev, ::makedev(1, 3)) << after;
        EXPECT_EQ(info.st_mode & 07777, 0620u) << after;
    };
    EXPECT_EQ(run_script(draw_then_wait, "key a", {"--dump", "dev/null"}), 0);
    unchanged("--dump");
    EXPECT_EQ(run_script(draw_then_wait, "dump dev/null\nkey a"), 0);
    unchanged("dump");
    EXPECT_EQ(run_script(draw_then_wait, "shot dev/null\nkey a"), 0);
    unchanged("shot");
    EXPECT_EQ(run_script(draw_then_wait, "key a", {"--log", "dev/null"}), 0);
    unchanged("--log");
    // What --record writes through (the window's recording).
    std::string error;
    auto recording = state::LineFile::create("dev/null", "the recording", 0666, error);
    ASSERT_TRUE(recording) << error;
    recording->write("looks 1");
    recording.reset();
    unchanged("--record");
    EXPECT_EQ(std::distance(fs::directory_iterator("dev"), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(PictureTargets, AFifoTakesTheDumpWithoutBeingReplaced) {
    fs::create_directory("dev");
    ASSERT_EQ(::mkfifo("dev/pipe", 0600), 0);
    const int reader = ::open("dev/pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run_script(draw_then_wait, "key a", {"--dump", "dev/pipe"}), 0);
    std::string got(kDumpSize + 1, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());  // the whole dump fits the pipe's buffer
    ::close(reader);
    EXPECT_EQ(n, static_cast<ssize_t>(kDumpSize));
    EXPECT_EQ(got[0], 4);
    EXPECT_TRUE(S_ISFIFO(entry_info("dev/pipe").st_mode));
}

// Nobody reads: the dump is reported, nothing waits for a reader.
TEST_F(PictureTargets, AFifoNobodyReadsIsAFailedDumpNotAWait) {
    fs::create_directory("dev");
    ASSERT_EQ(::mkfifo("dev/pipe", 0600), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_script(draw_then_wait, "dump dev/pipe\nkey a"), 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("script:1: cannot write \"dev/pipe\""), std::string::npos) << errors;
    EXPECT_TRUE(S_ISFIFO(entry_info("dev/pipe").st_mode));
}

TEST_F(PictureTargets, AFileElsewhereIsReplacedWholeAndKeepsItsMode) {
    fs::create_directory("out");
    write_file("out/old.bin", "old");
    ASSERT_EQ(::chmod("out/old.bin", 0600), 0);
    EXPECT_EQ(run_script(draw_then_wait, "dump out/old.bin\nshot out/new.png\nkey a"), 0);
    EXPECT_EQ(read_file("out/old.bin").size(), kDumpSize);
    EXPECT_EQ(entry_info("out/old.bin").st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 2) << "no temporary left";
}

// The current folder is the game folder: a script's dump or shot may add a
// file there, never replace one, in no spelling and through no link. The
// run does not start.
TEST_F(PictureTargets, AScriptsPictureNeverReplacesAFileOfTheGameFolder) {
    write_file("DREVIN.PAL", "the user's palette");
    fs::create_directory("elsewhere");
    fs::create_symlink("../DREVIN.PAL", "elsewhere/pal.lnk");
    fs::create_hard_link("DREVIN.PAL", "elsewhere/pal.hard");
    for (const char* step : {"dump DREVIN.PAL", "dump drevin.pal", "shot Drevin.Pal", "dump elsewhere/../drevin.pal",
                             "shot elsewhere/pal.lnk", "dump elsewhere/pal.hard"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_script(draw_then_wait, std::string("key a\n") + step), 2) << step;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(errors.starts_with("script:2: ")) << errors;
        EXPECT_NE(errors.find("is a file of the game folder"), std::string::npos) << errors;
        EXPECT_EQ(read_file("DREVIN.PAL"), "the user's palette") << step;
    }
    // A file the programs do not read is no game file: a script run again
    // replaces its own dump of the last run.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(run_script(draw_then_wait, "dump NEW.BIN\nkey a"), 0) << run;
        EXPECT_EQ(read_file("NEW.BIN").size(), kDumpSize);
    }
}

// The options that name a file follow the same rule: --dump DREVIN.PAL once
// left a dump where the palette was, with status 0. One line, status 2,
// the file as it was; a new file of the folder is still fine.
TEST_F(PictureTargets, NoOptionWritesOverAFileOfTheGameFolder) {
    write_file("DREVIN.PAL", "the user's palette");
    fs::create_directory("elsewhere");
    fs::create_symlink("../DREVIN.PAL", "elsewhere/pal.lnk");
    for (const char* option : {"--dump", "--log", "--record"}) {
        for (const char* path : {"DREVIN.PAL", "drevin.pal", "elsewhere/pal.lnk"}) {
            ::testing::internal::CaptureStderr();
            // A recording is the window's: it is refused before any window opens.
            const int status = std::string_view(option) == "--record"
                                   ? run(draw_then_wait, {option, path})
                                   : run_script(draw_then_wait, "key a", {option, path});
            EXPECT_EQ(status, 2) << option << " " << path;
            const std::string errors = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_NE(errors.find(std::string(option) + " \"" + path + "\" is a file of the game folder"),
                      std::string::npos)
                << errors;
            EXPECT_EQ(read_file("DREVIN.PAL"), "the user's palette") << option << " " << path;
        }
    }
    // The dump and log of the run before are no game files: a second run
    // with the same options replaces them.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(run_script(draw_then_wait, "key a", {"--dump", "NEW.BIN", "--log", "NEW.LOG"}), 0) << run;
        EXPECT_EQ(read_file("NEW.BIN").size(), kDumpSize);
        EXPECT_NE(read_file("NEW.LOG").find("exit 0"), std::string::npos);
    }
}

}  // namespace
