/*
 * Checks how a run ends: by the fatal error report, by a plain end with a status, or by handing
 * over to another program. The ending call runs inside run_until_end, which catches the ProgramEnd
 * it throws and returns the status; the test then looks at the log, the screen mode and the files
 * left behind. Where files are involved, the ScratchDir is declared before the FakeMachine, so the
 * machine is built inside the new directory and destroyed before that directory goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::FakeMachine;
using testing::run_until_end;
using testing::ScratchDir;

// A file that is missing reads as an empty string, the same as an empty file.
std::string host_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FatalError, ReportsOnScreenLogAndStderrThenWaitsForAFreshKey) {
    FakeMachine machine;
    key_press({'q', 0x10});  // typed before the error: discarded, not the answer
    bool waited_in_report = false;
    // Otherwise the host would press Enter by itself at the first keyboard look that finds the
    // buffer empty, and the wait could not be counted.
    machine.host.answer_fatal_report = false;
    int keyboard_looks = 0;
    machine.host.on_each_look = [&](Look what) {
        if (what != Look::Keyboard) return;
        waited_in_report = waited_in_report || in_fatal_report();
        // Enter arrives at the fifth look, so a count of exactly five shows that the report kept
        // waiting until then and stopped as soon as the key was there.
        if (++keyboard_looks == 5) key_press({13, 0x1C});
    };
    ::testing::internal::CaptureStderr();
    const auto end = run_until_end([] { fatal_error(Error::DiskFull); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Disk full\nHit any key to return to system\n");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 1);
    EXPECT_TRUE(waited_in_report);
    EXPECT_EQ(keyboard_looks, 5);
    // The discarded 'q' counts as taken as well as the Enter that answered.
    EXPECT_EQ(keys_taken(), 2u);
    EXPECT_EQ(machine.log_lines(), (std::vector<std::string>{
                                       "error Disk full",
                                       "print 1 1 7 \"Disk full\" nl",
                                       "print 2 1 7 \"Hit any key to return to system\" nl",
                                   }));
}

// In the graphics mode the report must not run on from the program's own
// text, nor come in the program's colour (dark blue on black here).
TEST(FatalError, InGraphicsStartsOnAFreshLineInAColourThatStandsOut) {
    FakeMachine machine;
    set_graphics_mode();
    set_palette_register(0, 0, 0, 0);
    set_palette_register(9, 0, 0, 20);
    // Nearly the brightest colour a VGA register can hold, 63 being the maximum, yet the report is
    // still expected in colour 15.
    set_palette_register(200, 63, 63, 60);
    set_text_colour(9);
    set_text_position(1, 1);
    // Leaves text standing on row 1, so the report has to start at row 2, column 1.
    print_text("BAD.PAL", false);
    ::testing::internal::CaptureStderr();
    const auto end = run_until_end([] { fatal_error(Error::BadFileMode); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Bad file mode\nHit any key to return to system\n");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 1);
    const std::vector<std::string> lines = machine.log_lines();
    // Stepping back two from the end needs at least that many lines; the setup calls may log lines
    // of their own, so just the tail is compared.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"print 2 1 15 \"Bad file mode\" nl",
                                        "print 3 1 15 \"Hit any key to return to system\" nl"}));
}

TEST(FatalError, CommitsOpenFilesBeforeEnding) {
    ScratchDir dir;
    FakeMachine machine;
    open_file("KEEP.DAT", FileMode::Binary, 1);
    write_text_at(1, 1, "kept");
    ::testing::internal::CaptureStderr();
    const auto end = run_until_end([] { fatal_error(Error::IllegalFunctionCall); });
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(end);
    EXPECT_EQ(host_file("KEEP.DAT"), "kept");
}

TEST(EndProgram, ClosesFilesAndEndsWithTheStatus) {
    ScratchDir dir;
    FakeMachine machine;
    open_file("OUT.DAT", FileMode::Random, 1, 4);
    // Records count from one and are 4 bytes long, so record 2 starts at offset 4. The file
    // becomes four zero bytes and then 34 12, low byte first: 6 bytes, not padded to a full 8.
    write_int16_at(1, 2, 0x1234);
    const auto end = run_until_end([] { end_program(0); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(host_file("OUT.DAT"), std::string("\0\0\0\0\x34\x12", 6));
    EXPECT_EQ(run_until_end([] { end_program(7); })->status, 7);
}

// Whatever the folder's file holds, nothing of it runs: the restorer is the
// PC's own. A script that would leave a marker, an ELF header, a DOS
// program: each ends the run with status 0 and the screen as it was.
TEST(RunProgram, NeverExecutesTheFolderFile) {
    ScratchDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        bool executable;
    };
    // The spellings differ in case from the name asked for, so the lookup has to ignore case.
    // "\x7f" stands apart from "ELF" because E is a hex digit and would be read as part of the
    // escape.
    for (const Case& c : std::vector<Case>{{"Pellicor.com", "#!/bin/sh\necho ran > marker.txt\n", true},
                                           {"pellicor.COM",
                                            "\x7f"
                                            "ELF\2\1\1",
                                            true},
                                           {"PELLICOR.COM", "#!/bin/sh\necho ran > marker.txt\n", false},
                                           {"pellicor.com", "\xb4\x4c\xcd\x21", true}}) {
        // Clears the previous round's file, which would otherwise be a second match for the same
        // DOS name.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
        { std::ofstream(c.file, std::ios::binary) << c.bytes; }
        fs::permissions(c.file, c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        MachineOptions options;
        options.video_mode = 3;
        FakeMachine machine(options);
        set_graphics_mode();
        const auto end = run_until_end([] { run_program("pellicor.com", StandIn::ModeRestorer); });
        ASSERT_TRUE(end) << c.file;
        EXPECT_EQ(end->status, 0);
        // One mode line and no second one: the restorer leaves the graphics mode alone, although
        // the machine started in mode 3.
        EXPECT_EQ(machine.log_lines(), (std::vector<std::string>{"mode 13h", "run pellicor.com"})) << c.file;
        EXPECT_EQ(current_mode(), VideoMode::Vga320x200) << c.file;
        EXPECT_FALSE(fs::exists("marker.txt")) << c.file;
    }
}

// A program other than the restorer cannot run here: the display goes back
// to the mode the run started in.
TEST(RunProgram, AnotherProgramOnlyRestoresTheStartMode) {
    ScratchDir dir;
    { std::ofstream("OTHER.EXE") << "#!/bin/sh\necho ran > marker.txt\n"; }
    fs::permissions("OTHER.EXE", fs::perms::owner_all);
    MachineOptions options;
    options.video_mode = 3;
    FakeMachine machine(options);
    set_graphics_mode();
    const auto end = run_until_end([] { run_program("other.exe"); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(current_mode(), VideoMode::Text80);
    EXPECT_FALSE(fs::exists("marker.txt"));
}

TEST(RunProgram, AMissingProgramIsFileNotFound) {
    ScratchDir dir;
    FakeMachine machine;
    EXPECT_EQ(testing::fatal_error_of(machine, [] { run_program("pellicor.com", StandIn::ModeRestorer); }),
              "File not found");
    // The request is logged before the file is looked for, so the line is there even when the run
    // fails.
    EXPECT_EQ(machine.log_lines().front(), "run pellicor.com");
}

}  // namespace
}  // namespace pc
