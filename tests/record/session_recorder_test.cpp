// The recorder's lines without a display: key names, waits, holds, and the
// mouse written as the program reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/sdl/session_recorder.h"

namespace {

using pc::KeyStroke;
using pc::window::SessionRecorder;
using Lines = std::vector<std::string>;

// ------------------------------------------------------------ key names ----

struct KeyLineCase {
    KeyStroke key;
    std::string line;
};

TEST(RecordedKeyLine, NamesCodesAndScans) {
    const std::vector<KeyLineCase> cases = {
        {{27, 0x01}, "key Esc"},       {{13, 0x1C}, "key Enter"},   {{32, 0x39}, "key Space"},
        {{9, 0x0F}, "key Tab"},        {{8, 0x0E}, "key Backspace"}, {{'a', 0x1E}, "key a"},
        {{'W', 0x11}, "key W"},        {{'#', 0x04}, "key #"},      {{'\\', 0x2B}, "key \\"},
        {{'5', 0x4C}, "key 5"},  // the keypad's 5: the program sees only the character
        {{0, 0x48}, "key Up"},         {{0, 0x44}, "key F10"},      {{0, 0x86}, "key F12"},
        {{200, 0}, "code 200"},        {{1, 0x1E}, "code 1"},       {{0, 0x57}, "scan 87"},
        {{0, 0}, ""},
    };
    for (const KeyLineCase& c : cases) {
        EXPECT_EQ(pc::window::key_line(c.key), c.line) << int(c.key.ascii) << "/" << int(c.key.scan);
    }
}

// Every key the machine can hold reads back as a key the program cannot
// tell from it: the same character, or for an extended key the same scan.
TEST(RecordedKeyLine, EveryKeyReadsBackAsTheSameKey) {
    std::vector<KeyStroke> keys;
    for (int code = 1; code < 256; ++code) keys.push_back({static_cast<uint8_t>(code), 0x1E});
    for (int scan = 1; scan < 256; ++scan) keys.push_back({0, static_cast<uint8_t>(scan)});
    for (const KeyStroke& key : keys) {
        const std::string line = pc::window::key_line(key);
        const pc::Script script = pc::parse_script(line);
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
    const pc::Script script = pc::parse_script(
        "key Esc a ~\ntext Hi there\ncode 200\nscan 87\nhold Right 800\nhold x 0\nwait 0\nwait 1234\n"
        "move 0 352\nmove 320 0\ndown left\nup left\ndown right\nup right\nclick left 5 6\n"
        "dump a.bin\nshot b.png\n");
    for (const pc::ScriptStep& step : script.steps) {
        const std::string line = pc::window::script_line(step);
        const pc::Script again = pc::parse_script(line);
        ASSERT_EQ(again.steps.size(), 1u) << line;
        const pc::ScriptStep& back = again.steps[0];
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

    void press(KeyStroke key, double down_ms, double up_ms) {
        recorder.key_down(key, down_ms);
        recorder.key_up(key, up_ms);
    }
    // The lines written since the last call.
    Lines take() { return std::exchange(lines, {}); }
};

constexpr KeyStroke kA{'a', 0x1E};
constexpr KeyStroke kB{'b', 0x30};
constexpr KeyStroke kRight{0, 0x4D};

TEST_F(Recording, KeysAreWrittenWithTheGapsBetweenPresses) {
    press(kA, 1500, 1580);
    press(kRight, 1900.4, 1950);
    recorder.key_press(kB, 1900.6);  // text without a key: no gap of a whole ms
    EXPECT_EQ(take(), (Lines{"wait 1500", "key a", "wait 400", "key Right", "wait 1", "key b"}));
}

// Many gaps of less than a ms: the waits add up to the time that passed.
TEST_F(Recording, RoundingDoesNotAddUpOverManyGaps) {
    for (int i = 1; i <= 10; ++i) recorder.key_press(kA, 0.4 * i);
    int total = 0;
    for (const std::string& line : take()) {
        if (line.starts_with("wait ")) total += std::stoi(line.substr(5));
    }
    EXPECT_EQ(total, 4);
}

TEST_F(Recording, AKeyIsWrittenOnlyOnceItsHoldIsKnown) {
    recorder.key_down(kA, 100);
    EXPECT_TRUE(take().empty());
    recorder.key_up(kA, 100 + SessionRecorder::kHoldMs - 1);
    EXPECT_EQ(take(), (Lines{"wait 100", "key a"}));
}

// Held long enough to repeat, a key is a hold, and the next gap counts from
// its release.
TEST_F(Recording, ALongPressIsAHold) {
    press(kRight, 100, 900);
    press(kA, 1000, 1050);
    EXPECT_EQ(take(), (Lines{"wait 100", "hold Right 800", "wait 100", "key a"}));
}

// The typematic repeats the key pressed last: the first one's hold ends when
// the next goes down, and its own release changes nothing.
TEST_F(Recording, AKeyPressedOverAnotherEndsItsHold) {
    recorder.key_down(kA, 0);
    recorder.key_down(kB, 600);
    recorder.key_up(kA, 700);
    recorder.key_up(kB, 800);
    EXPECT_EQ(take(), (Lines{"hold a 600", "key b"}));
}

TEST_F(Recording, AKeyWithoutANameIsPressedNotHeld) {
    press({200, 0}, 0, 2000);
    EXPECT_EQ(take(), (Lines{"code 200"}));
}

TEST_F(Recording, MotionIsWrittenOnlyAsTheProgramReadsTheMouse) {
    recorder.pointer_at(10, 10, 100);
    recorder.pointer_at(20, 20, 110);
    recorder.pointer_at(30, 30, 120);
    EXPECT_TRUE(take().empty());
    recorder.mouse_read(130);
    EXPECT_EQ(take(), (Lines{"wait 120", "move 30 30"}));
    recorder.pointer_at(30, 30, 300);  // the same pixel again
    recorder.mouse_read(310);
    EXPECT_TRUE(take().empty());
}

// A drag: one move at most every 50 ms, and the last position before the
// button comes up.
TEST_F(Recording, MotionKeepsToOneMoveEveryFiftyMsUntilAButton) {
    recorder.buttons(1, 0);
    recorder.pointer_at(10, 10, 0);
    recorder.mouse_read(0);
    recorder.pointer_at(11, 10, 10);
    recorder.mouse_read(10);
    recorder.pointer_at(12, 10, 20);
    recorder.mouse_read(20);
    EXPECT_EQ(take(), (Lines{"down left", "move 10 10"}));
    recorder.pointer_at(13, 10, 60);
    recorder.mouse_read(60);
    recorder.pointer_at(14, 10, 70);
    recorder.buttons(0, 80);
    recorder.mouse_read(80);
    EXPECT_EQ(take(), (Lines{"wait 60", "move 13 10", "wait 10", "move 14 10", "wait 10", "up left"}));
}

TEST_F(Recording, EachButtonChangeIsItsOwnLine) {
    recorder.buttons(3, 100);
    recorder.buttons(2, 200);
    recorder.buttons(0, 300);
    recorder.mouse_read(300);
    EXPECT_EQ(take(), (Lines{"wait 100", "down left", "down right", "wait 100", "up left", "wait 100", "up right"}));
}

// A script cannot say "the key is still down": the key comes first, and the
// mouse the program read meanwhile follows once it is written.
TEST_F(Recording, AKeyStillDownGoesBeforeTheMouse) {
    recorder.key_down(kA, 0);
    recorder.pointer_at(5, 5, 10);
    recorder.mouse_read(20);
    EXPECT_TRUE(take().empty());
    recorder.key_up(kA, 30);
    recorder.mouse_read(40);
    EXPECT_EQ(take(), (Lines{"key a", "wait 10", "move 5 5"}));
}

TEST_F(Recording, APointerOutsideTheScriptsRangeIsHeldToIt) {
    recorder.pointer_at(400, 400, 0);
    recorder.mouse_read(0);
    recorder.pointer_at(-3, -1, 100);
    recorder.mouse_read(100);
    EXPECT_EQ(take(), (Lines{"move 320 352", "wait 100", "move 0 0"}));
}

// The replay ends at the program's first look for input after the last
// step, so the end waits as long as the session went on, and at least a while.
TEST_F(Recording, TheEndWaitsAsLongAsTheSessionWentOn) {
    press(kA, 100, 150);
    recorder.pointer_at(1, 1, 200);  // never read: left out
    recorder.finish(5100);
    recorder.finish(9000);  // only the first end counts
    EXPECT_EQ(take(), (Lines{"wait 100", "key a", "wait 5000"}));
}

TEST_F(Recording, TheEndWaitsAtLeastTheClosingWait) {
    recorder.key_down(kA, 100);
    recorder.finish(120);
    EXPECT_EQ(take(), (Lines{"wait 100", "key a", "wait 1000"}));
}

TEST_F(Recording, AScriptGivenComesFirstAndThePersonsTimeCountsFromItsEnd) {
    recorder.copy_script(pc::parse_script("text ok\nclick right 3 4\n"));
    recorder.script_done(2000);
    press(kA, 2300, 2350);
    EXPECT_EQ(take(), (Lines{"# the script replayed first", "key o", "key k", "move 3 4", "down right", "wait 100",
                             "up right", "wait 100", "# the person at the window", "wait 300", "key a"}));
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
    std::optional<SessionRecorder> recorder = pc::window::record_to_file(path.string(), error);
    ASSERT_TRUE(recorder) << error;
    recorder->key_down(kA, 10);
    recorder->key_up(kA, 20);
    EXPECT_EQ(contents(path), "wait 10\nkey a\n");  // on disk while the session goes on
    recorder->finish(30);
    recorder.reset();
    EXPECT_EQ(contents(path), "wait 10\nkey a\nwait 1000\n");
    EXPECT_EQ(pc::parse_script(contents(path)).steps.size(), 3u);
}

TEST_F(RecordingFile, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
    const auto path = dir / "no such folder" / "rec.txt";
    std::string error;
    EXPECT_FALSE(pc::window::record_to_file(path.string(), error));
    EXPECT_NE(error.find("cannot write the recording \"" + path.string() + "\""), std::string::npos) << error;
}

}  // namespace
