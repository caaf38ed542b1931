// The recorder's lines without a display: key names, and what the program
// saw written at the looks where it saw it.
#include "platform/sdl/session_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/runner/script.h"

namespace {

using pc::KeyStroke;
using pc::sdl::SessionRecorder;
using Lines = std::vector<std::string>;

// ------------------------------------------------------------ key names ----

struct KeyLineCase {
    KeyStroke key;
    std::string line;
};

TEST(RecordedKeyLine, NamesCodesAndScans) {
    const std::vector<KeyLineCase> cases = {
        {{27, 0x01}, "key Esc"},      {{13, 0x1C}, "key Enter"}, {{32, 0x39}, "key Space"}, {{9, 0x0F}, "key Tab"},
        {{8, 0x0E}, "key Backspace"}, {{'a', 0x1E}, "key a"},    {{'W', 0x11}, "key W"},    {{'#', 0x04}, "key #"},
        {{'\\', 0x2B}, "key \\"},     {{'5', 0x4C}, "key 5"},  // the keypad's 5: the program sees only the character
        {{0, 0x48}, "key Up"},        {{0, 0x44}, "key F10"},    {{0, 0x86}, "key F12"},    {{200, 0}, "code 200"},
        {{1, 0x1E}, "code 1"},        {{0, 0x57}, "scan 87"},    {{0, 0}, "key Break"},  // what Ctrl+Break leaves
    };
    for (const KeyLineCase& c : cases) {
        EXPECT_EQ(pc::sdl::key_line(c.key), c.line) << int(c.key.ascii) << "/" << int(c.key.scan);
    }
}

// Every key the machine can hold reads back as a key the program cannot
// tell from it: the same character, or for an extended key the same scan.
TEST(RecordedKeyLine, EveryKeyReadsBackAsTheSameKey) {
    std::vector<KeyStroke> keys;
    for (int code = 1; code < 256; ++code) keys.push_back({static_cast<uint8_t>(code), 0x1E});
    for (int scan = 1; scan < 256; ++scan) keys.push_back({0, static_cast<uint8_t>(scan)});
    for (const KeyStroke& key : keys) {
        const std::string line = pc::sdl::key_line(key);
        const pc::runner::Script script = pc::runner::parse_script(line);
        ASSERT_EQ(script.steps.size(), 1u) << line;
        const KeyStroke back = script.steps[0].key;
        if (key.ascii != 0) {
            EXPECT_EQ(back.ascii, key.ascii) << line;
        } else {
            EXPECT_EQ(back, key) << line;
        }
    }
}

// Each step of a script, written as a line and read again, is the same step.
TEST(RecordedScriptLine, EveryKindOfStepReadsBack) {
    const pc::runner::Script script = pc::runner::parse_script(
        "key Esc a ~\ntext Hi there\ncode 200\nscan 87\nhold Right 800\nhold x 0\nwait 0\nwait 1234\n"
        "move 0 352\nmove 320 0\ndown left\nup left\ndown right\nup right\nclick left 5 6\n"
        "dump a.bin\nshot b.png\nlooks 0\nlooks 12\npress Esc\npress q\npress code 200\npress scan 87\n"
        "mouse 0 352 none\nmouse 640 0 both\nmouse 1 2 left\nmouse 3 4 right\nclose\n");
    for (const pc::runner::ScriptStep& step : script.steps) {
        const std::string line = pc::sdl::script_line(step);
        const pc::runner::Script again = pc::runner::parse_script(line);
        ASSERT_EQ(again.steps.size(), 1u) << line;
        const pc::runner::ScriptStep& back = again.steps[0];
        EXPECT_EQ(back.kind, step.kind) << line;
        EXPECT_EQ(back.key, step.key) << line;
        EXPECT_EQ(back.ms, step.ms) << line;
        EXPECT_EQ(back.x, step.x) << line;
        EXPECT_EQ(back.y, step.y) << line;
        EXPECT_EQ(back.button, step.button) << line;
        EXPECT_EQ(back.file, step.file) << line;
    }
}

// ------------------------------------------------------------ recording ----

class Recording : public ::testing::Test {
protected:
    SessionRecorder recorder{[this](const std::string& line) { lines.push_back(line); }};
    Lines lines;

    Lines take() { return std::exchange(lines, {}); }
};

const KeyStroke kA{'a', 0x1E};

// What the program saw, at the look where it saw it: a read of the mouse
// that gives what the read before gave is no step.
TEST_F(Recording, InputIsWrittenAtTheLookWhereTheProgramSawIt) {
    recorder.key_stored(kA, 3);
    recorder.mouse_read({200, 50, 1}, 3);
    recorder.mouse_read({200, 50, 1}, 5);
    recorder.mouse_read({201, 50, 0}, 9);
    recorder.key_stored({0, 0x48}, 9);
    recorder.key_stored({0, 0x48}, 9);  // a repeat of the held key at the same look
    EXPECT_EQ(take(), (Lines{"looks 3", "press a", "mouse 200 50 left", "looks 6", "mouse 201 50 none", "press Up",
                             "press Up"}));
}

TEST_F(Recording, KeysWithoutANameArePressedByCode) {
    recorder.key_stored({200, 0}, 1);
    recorder.key_stored({0, 0x57}, 1);
    recorder.key_stored({0, 0}, 1);  // what Ctrl+Break leaves
    EXPECT_EQ(take(), (Lines{"looks 1", "press code 200", "press scan 87", "press Break"}));
}

TEST_F(Recording, EveryButtonStateHasItsName) {
    for (int buttons : {0, 1, 2, 3}) recorder.mouse_read({0, 352, buttons}, 1);
    EXPECT_EQ(take(),
              (Lines{"looks 1", "mouse 0 352 none", "mouse 0 352 left", "mouse 0 352 right", "mouse 0 352 both"}));
}

// The replay must not run past the end: one look more than the program made.
TEST_F(Recording, AProgramThatEndsItselfEndsTheReplayToo) {
    recorder.key_stored(kA, 2);
    recorder.finish(7);
    recorder.finish(9);  // only the first end counts
    EXPECT_EQ(take(), (Lines{"looks 2", "press a", "# the program ended itself", "looks 6"}));
}

TEST_F(Recording, ClosingTheWindowIsACloseAtItsLook) {
    recorder.closed(4);
    recorder.finish(4);
    recorder.key_stored(kA, 5);
    EXPECT_EQ(take(), (Lines{"looks 4", "close", "# the window was closed here"}));
}

TEST_F(Recording, AScriptGivenComesFirstAndThePersonsLooksCountFromItsEnd) {
    recorder.copy_script(pc::runner::parse_script("text ok\nclick right 3 4\n"));
    recorder.key_stored(kA, 3);  // the script's own keys replay from the script
    recorder.mouse_read({6, 4, 2}, 5);
    recorder.script_done(10);
    recorder.key_stored(kA, 12);
    EXPECT_EQ(take(), (Lines{"# the script replayed first", "key o", "key k", "move 3 4", "down right", "wait 100",
                             "up right", "wait 100", "# the person at the window", "looks 2", "press a"}));
}

// A key typed as the script's last step is done is the person's.
TEST_F(Recording, InputAtTheLookWhereTheScriptEndsIsThePersons) {
    recorder.copy_script(pc::runner::parse_script("key o\n"));
    recorder.key_stored(kA, 7);
    recorder.script_done(7);
    recorder.key_stored(kA, 8);
    EXPECT_EQ(take(), (Lines{"# the script replayed first", "key o", "# the person at the window", "press a", "looks 1",
                             "press a"}));
}

TEST_F(Recording, ACountTooLargeForOneStepTakesSeveral) {
    recorder.key_stored(kA, 3'000'000'000ull);
    EXPECT_EQ(take(), (Lines{"looks 2147483647", "looks 852516353", "press a"}));
    EXPECT_EQ(pc::runner::parse_script("looks 2147483647\n").steps[0].x, 2147483647);
}

// ------------------------------------------------------------- the file ----

class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("record_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string contents(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
};

TEST_F(RecordingFile, ReplacesAnOldRecordingAndKeepsEachLineAsItIsWritten) {
    const auto path = dir / "rec.txt";
    std::ofstream(path) << "an old recording, much longer than the new one\n";
    std::string error;
    std::optional<SessionRecorder> recorder = pc::sdl::record_to_file(path.string(), error);
    ASSERT_TRUE(recorder) << error;
    recorder->key_stored(kA, 10);
    EXPECT_EQ(contents(path), "looks 10\npress a\n");  // on disk while the session goes on
    recorder->finish(30);
    recorder.reset();
    EXPECT_EQ(contents(path), "looks 10\npress a\n# the program ended itself\nlooks 21\n");
    EXPECT_EQ(pc::runner::parse_script(contents(path)).steps.size(), 3u);
}

TEST_F(RecordingFile, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
    const auto path = dir / "no such folder" / "rec.txt";
    std::string error;
    EXPECT_FALSE(pc::sdl::record_to_file(path.string(), error));
    EXPECT_NE(error.find("cannot write the recording \"" + path.string() + "\""), std::string::npos) << error;
}

}  // namespace
