/*
 * Checks how script text becomes steps, and what is reported when it cannot. Two tables drive the
 * parameterised tests, one of bad scripts with the line and message expected, one of key names
 * with their character and scan codes. The remaining tests parse short scripts and compare the
 * resulting steps in order, mostly through keys_of when only key presses are expected. Errors
 * arrive as a thrown ScriptError, while an unknown key name looked up directly gives an empty
 * optional.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/runner/script.h"
#include "platform/runner/script_keys.h"
#include "tests/common/row_names.h"

namespace {

using pc::KeyStroke;
using pc::runner::ScriptStep;
using Kind = pc::runner::ScriptStep::Kind;

// One script that must be refused. line counts from 1, and message_part need only occur somewhere
// in the message, so a row can pin just the part that matters.
struct BadScript {
    const char* text;
    int line;
    const char* message_part;
};

std::string row_name(const BadScript& row) { return test_rows::name_from_text(row.text); }
// GoogleTest finds PrintTo through the argument's type, so it has to stay in the same namespace as
// the row; without it a failing row would be shown as raw bytes.
void PrintTo(const BadScript& row, std::ostream* out) { *out << row_name(row); }

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, NameTheLineAndTheProblem) {
    const BadScript& bad = GetParam();
    try {
        pc::runner::parse_script(bad.text);
        FAIL() << "parsed: " << bad.text;
    } catch (const pc::runner::ScriptError& error) {
        EXPECT_EQ(error.line, bad.line) << bad.text;
        EXPECT_NE(error.message.find(bad.message_part), std::string::npos) << error.message;
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(error.what().rfind("script:" + std::to_string(bad.line) + ": ", 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(BadScript{"jump", 1, "unknown step \"jump\""},
                      BadScript{"key a\n\nkey a Foo", 3, "unknown key \"Foo\""},
                      BadScript{"key", 1, "missing argument"}, BadScript{"wait x", 1, "bad number \"x\""},
                      BadScript{"wait -5", 1, "bad number"}, BadScript{"wait 5ms", 1, "bad number"},
                      BadScript{"wait 99999999999", 1, "out of range"}, BadScript{"wait 10 20", 1, "extra word \"20\""},
                      BadScript{"move 321 0", 1, "X 321 is out of range 0..320"},
                      BadScript{"move 0 353", 1, "Y 353 is out of range 0..352"},
                      BadScript{"move 5", 1, "missing argument"}, BadScript{"move 1 2 3", 1, "extra word \"3\""},
                      BadScript{"code 0", 1, "out of range 1..255"}, BadScript{"code 256", 1, "out of range 1..255"},
                      BadScript{"scan 0", 1, "out of range 1..255"}, BadScript{"scan", 1, "missing argument"},
                      BadScript{"down middle", 1, "unknown mouse button \"middle\""},
                      BadScript{"up", 1, "missing argument"}, BadScript{"click left 5", 1, "both X and Y"},
                      BadScript{"click left 1 2 3", 1, "extra word \"3\""}, BadScript{"click left 400 2", 1, "X 400"},
                      BadScript{"hold a", 1, "missing argument"}, BadScript{"hold Nope 100", 1, "unknown key"},
                      BadScript{"dump", 1, "missing argument"}, BadScript{"shot a.png b.png", 1, "extra word"},
                      BadScript{"text", 1, "missing text"}, BadScript{"text ", 1, "missing text"},
                      BadScript{"text caf\xc3\xa9", 1, "no key types"},
                      BadScript{"# comment\nkey a\r\n   \nbogus\n", 4, "unknown step"}),
    test_rows::ByRowName());

TEST(ScriptError, ShowsLineZeroWithoutANumber) {
    EXPECT_EQ((pc::runner::ScriptError{7, "bad"}).what(), "script:7: bad");
    EXPECT_EQ((pc::runner::ScriptError{0, "cannot read"}).what(), "script: cannot read");
}

TEST(LoadScript, AMissingFileIsAnErrorOfLineZero) {
    try {
        pc::runner::load_script("/nonexistent/dir/none.script");
        FAIL();
    } catch (const pc::runner::ScriptError& error) {
        EXPECT_EQ(error.line, 0);
        EXPECT_NE(error.message.find("cannot read"), std::string::npos);
    }
}

// On Linux a directory can be opened for reading and fails only at the read itself, so a check of
// the open alone would not catch this.
TEST(LoadScript, ADirectoryCannotBeRead) { EXPECT_THROW(pc::runner::load_script("/"), pc::runner::ScriptError); }

// ascii is 0 for keys that type no character, such as the arrows; scan alone tells those apart.
struct NamedKey {
    const char* name;
    int ascii;
    int scan;
};

std::string row_name(const NamedKey& row) { return test_rows::name_from_text(row.name); }
void PrintTo(const NamedKey& row, std::ostream* out) { *out << row_name(row); }

class KeyNames : public ::testing::TestWithParam<NamedKey> {};

TEST_P(KeyNames, GiveTheBiosKeyStroke) {
    const NamedKey& key = GetParam();
    std::optional<KeyStroke> stroke = pc::runner::key_by_name(key.name);
    // Must be fatal, because the lines below dereference the optional.
    ASSERT_TRUE(stroke.has_value()) << key.name;
    EXPECT_EQ(stroke->ascii, key.ascii) << key.name;
    EXPECT_EQ(stroke->scan, key.scan) << key.name;
}

// Longer names ignore case, so esc and Esc agree, but a single character is taken exactly: a and A
// share scan code 0x1E and differ in ascii. A shifted character has the scan code of its key, as 5
// and % both give 0x06. F11 and F12 are 0x85 and 0x86 and do not continue from F10 at 0x44, so
// they cannot be computed from it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(
        NamedKey{"Esc", 27, 0x01}, NamedKey{"Enter", 13, 0x1C}, NamedKey{"Space", 32, 0x39},
        NamedKey{"Backspace", 8, 0x0E}, NamedKey{"Tab", 9, 0x0F}, NamedKey{"Up", 0, 0x48}, NamedKey{"Down", 0, 0x50},
        NamedKey{"Left", 0, 0x4B}, NamedKey{"Right", 0, 0x4D}, NamedKey{"Home", 0, 0x47}, NamedKey{"End", 0, 0x4F},
        NamedKey{"PgUp", 0, 0x49}, NamedKey{"PgDn", 0, 0x51}, NamedKey{"Ins", 0, 0x52}, NamedKey{"Del", 0, 0x53},
        NamedKey{"F1", 0, 0x3B}, NamedKey{"F2", 0, 0x3C}, NamedKey{"F10", 0, 0x44}, NamedKey{"F11", 0, 0x85},
        NamedKey{"F12", 0, 0x86}, NamedKey{"esc", 27, 0x01}, NamedKey{"PGDN", 0, 0x51}, NamedKey{"a", 'a', 0x1E},
        NamedKey{"A", 'A', 0x1E}, NamedKey{"q", 'q', 0x10}, NamedKey{"m", 'm', 0x32}, NamedKey{"1", '1', 0x02},
        NamedKey{"0", '0', 0x0B}, NamedKey{"5", '5', 0x06}, NamedKey{"%", '%', 0x06}, NamedKey{"=", '=', 0x0D},
        NamedKey{"~", '~', 0x29}, NamedKey{".", '.', 0x34}, NamedKey{"?", '?', 0x35}, NamedKey{"\\", '\\', 0x2B},
        NamedKey{"\"", '"', 0x28}, NamedKey{"}", '}', 0x1B}, NamedKey{":", ':', 0x27}),
    test_rows::ByRowName());

TEST(KeyNameLookup, UnknownNamesGiveNothing) {
    // F0 and F13 lie just outside the function keys, ab is neither a name nor one character, and
    // the last two are a control byte and a byte beyond ASCII.
    for (const char* name : {"", "Foo", "F13", "F0", "ab", "\x01", "\xe9"}) {
        EXPECT_FALSE(pc::runner::key_by_name(name).has_value()) << name;
    }
}

// Uses EXPECT because GoogleTest's fatal assertions need a void function. A step of another kind
// is reported but its key is still appended, so the later comparison runs as well.
std::vector<KeyStroke> keys_of(const pc::runner::Script& script) {
    std::vector<KeyStroke> keys;
    for (const ScriptStep& step : script.steps) {
        EXPECT_EQ(step.kind, Kind::Key);
        keys.push_back(step.key);
    }
    return keys;
}

TEST(ParseScript, KeyGivesOnePressPerWord) {
    const pc::runner::Script script = pc::runner::parse_script("key a  B\tEsc F12");
    const std::vector<KeyStroke> expected = {{'a', 0x1E}, {'B', 0x30}, {27, 0x01}, {0, 0x86}};
    EXPECT_EQ(keys_of(script), expected);
}

TEST(ParseScript, TextTypesTheRestOfTheLineSpacesIncluded) {
    // Only the first space after the word text separates; the second is typed, and so is the one
    // before the line end. The carriage return is dropped, which leaves five keys.
    const pc::runner::Script script = pc::runner::parse_script("text  a b \r\n");
    const std::vector<KeyStroke> expected = {{' ', 0x39}, {'a', 0x1E}, {' ', 0x39}, {'b', 0x30}, {' ', 0x39}};
    EXPECT_EQ(keys_of(script), expected);
    for (const ScriptStep& step : script.steps) EXPECT_EQ(step.line, 1);
}

TEST(ParseScript, CodeAndScanGiveOneKeyEach) {
    const pc::runner::Script script = pc::runner::parse_script("code 65\ncode 200\ncode 13\nscan 59");
    // A character code gets the scan code of the key that types it, so 65 gives 0x1E and 13 gives
    // Enter's 0x1C. 200 has no such key and is kept with scan 0. A scan step leaves ascii at 0.
    const std::vector<KeyStroke> expected = {{65, 0x1E}, {200, 0}, {13, 0x1C}, {0, 59}};
    EXPECT_EQ(keys_of(script), expected);
}

TEST(ParseScript, ClickExpandsToMoveDownWaitUpWait) {
    const pc::runner::Script script = pc::runner::parse_script("\nclick left 10 20\nclick right");
    // The click with a position makes five steps and the one without makes four, having no Move.
    // The count is fatal so that the indexing below stays in range.
    ASSERT_EQ(script.steps.size(), 9u);
    const Kind kinds[] = {Kind::Move, Kind::Down, Kind::Wait, Kind::Up,  Kind::Wait,
                          Kind::Down, Kind::Wait, Kind::Up,   Kind::Wait};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(script.steps[i].kind, kinds[i]) << i;
        EXPECT_EQ(script.steps[i].line, i < 5 ? 2 : 3) << i;
    }
    EXPECT_EQ(script.steps[0].x, 10);
    EXPECT_EQ(script.steps[0].y, 20);
    EXPECT_EQ(script.steps[1].button, 1);
    EXPECT_EQ(script.steps[2].ms, 100);
    EXPECT_EQ(script.steps[3].button, 1);
    EXPECT_EQ(script.steps[4].ms, 100);
    EXPECT_EQ(script.steps[5].button, 2);
    EXPECT_EQ(script.steps[7].button, 2);
}

TEST(ParseScript, OtherStepsKeepTheirArguments) {
    const pc::runner::Script script = pc::runner::parse_script(
        "# a comment\n"
        "hold Right 500\n"
        "wait 0\n"
        "move 320 352\n"
        "down right\n"
        "up left\n"
        "   # an indented comment\n"
        "dump screen.bin\n"
        "shot screen.png\n");
    ASSERT_EQ(script.steps.size(), 7u);
    EXPECT_EQ(script.steps[0].kind, Kind::Hold);
    EXPECT_EQ(script.steps[0].key, (KeyStroke{0, 0x4D}));
    EXPECT_EQ(script.steps[0].ms, 500);
    EXPECT_EQ(script.steps[0].line, 2);
    EXPECT_EQ(script.steps[1].kind, Kind::Wait);
    EXPECT_EQ(script.steps[1].ms, 0);
    EXPECT_EQ(script.steps[2].kind, Kind::Move);
    EXPECT_EQ(script.steps[2].x, 320);
    EXPECT_EQ(script.steps[2].y, 352);
    EXPECT_EQ(script.steps[3].kind, Kind::Down);
    EXPECT_EQ(script.steps[3].button, 2);
    EXPECT_EQ(script.steps[4].kind, Kind::Up);
    EXPECT_EQ(script.steps[4].button, 1);
    EXPECT_EQ(script.steps[5].kind, Kind::Dump);
    EXPECT_EQ(script.steps[5].file, "screen.bin");
    EXPECT_EQ(script.steps[5].line, 8);
    EXPECT_EQ(script.steps[6].kind, Kind::Shot);
    EXPECT_EQ(script.steps[6].file, "screen.png");
}

TEST(ParseScript, AByteOrderMarkAtTheStartIsSkipped) {
    // The three bytes are the UTF-8 byte order mark; left in place they would join the first word
    // and make it an unknown step. A hex escape runs on through following hex digits, so the
    // literal works because k is not one.
    const pc::runner::Script script = pc::runner::parse_script("\xEF\xBB\xBFkey a\n");
    EXPECT_EQ(keys_of(script), (std::vector<KeyStroke>{{'a', 0x1E}}));
}

// A script without steps is valid and throws nothing.
TEST(ParseScript, EmptyAndCommentOnlyScriptsHaveNoSteps) {
    EXPECT_TRUE(pc::runner::parse_script("").steps.empty());
    EXPECT_TRUE(pc::runner::parse_script("\n\n# nothing\n  \n").steps.empty());
}

}  // namespace
