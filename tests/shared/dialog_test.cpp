// The name-entry dialog of both programs, typed through headless scripts:
// every result of its results table, the character filter, the eight
// slots, the overwrite prompt, and the screen put back afterwards.
#include "shared/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "shared/font.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

using shared_test::Form;

// The dialog program takes no arguments, so the form goes in and the result comes out through
// these globals.
Form entry_form = Form::Tavorin;
std::string entry_result;
bool screen_restored = false;

// Stripes of colours 1..50, which no dialog colour matches.
void draw_stripes() {
    for (int x = 0; x < 320; ++x) pc::draw_line(x, 0, x, 199, x % 50 + 1);
}

// Kolvane clears the upper menu column for good; the rest must come back.
bool restored_since(const std::vector<uint8_t>& before) {
    const uint8_t* now = pc::screen_pixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // In Kolvane's form x 270 to 319 and y 0 to 127 are left out of the comparison; in
            // Tavorin's form every pixel counts.
            bool menu_column = entry_form == Form::Kolvane && x >= 270 && y <= 127;
            if (!menu_column && now[y * 320 + x] != before[y * 320 + x]) return false;
        }
    return true;
}

// The form is set before anything is drawn, and the snapshot is taken between the stripes and the
// dialog; any later and it would contain the dialog itself.
void name_entry_program() {
    shared_test::use_form(entry_form);
    pc::set_graphics_mode();
    shared::load_font("DREVIN.FNT");
    draw_stripes();
    std::vector<uint8_t> before(pc::screen_pixels(), pc::screen_pixels() + 64000);
    entry_result = shared::name_entry();
    screen_restored = restored_since(before);
}

struct EntryCase {
    const char* what;
    Form form;
    std::map<std::string, std::string> files;  // there before the dialog
    std::string script;
    std::string result;
    // Whether the overwrite question appeared, judged by the tone in the run's log and not by the
    // screen.
    bool prompted;
    std::map<std::string, std::string> files_after;
};

class NameEntryTest : public ::testing::Test {
protected:
    // All three globals are set anew for every run, so a program that stops early leaves values
    // that fail the checks.
    shared_test::RunResult run(Form form, const std::string& script) {
        entry_form = form;
        entry_result = "(not returned)";
        screen_restored = false;
        // The dialog opens by discarding pending keys, which takes a key
        // handed over at that look: the typing starts a moment later.
        return shared_test::run_headless(name_entry_program, "wait 10\n" + script);
    }
    pc::testing::ScratchDir dir;
};

// Contents as well as names are collected, so a file that was emptied or rewritten is noticed too.
// The font is left out because every case has it.
std::map<std::string, std::string> folder_contents() {
    std::map<std::string, std::string> files;
    for (const std::string& name : shared_test::folder_names())
        if (name != "DREVIN.FNT") files[name] = shared_test::read_file(name);
    return files;
}

TEST_F(NameEntryTest, ResultsTable) {
    const std::map<std::string, std::string> none;
    // In the filter case eight characters are dropped, leaving the nine letters a to i, of which
    // the ninth is then refused. Existing files are found whatever their case: typing E meets
    // E.SEN although the result reads "E.sen". Declining gives "Untitled.sen" in Tavorin but an
    // empty name in Kolvane, and the wait of 2100 outlasts the 2-second message.
    const std::vector<EntryCase> cases = {
        {"nothing typed, Tavorin", Form::Tavorin, none, "key Enter", "Untitled.sen", false, none},
        {"nothing typed, Kolvane", Form::Kolvane, none, "key Esc", ".PAL", false, none},
        {"only spaces", Form::Tavorin, none, "key Space Space Enter", "Untitled.sen", false, none},
        {"spaces removed", Form::Tavorin, none, "text A B\nkey Enter", "AB.sen", false, none},
        {"ninth character ignored", Form::Kolvane, none, "text abcdefghij\nkey Enter", "abcdefgh.PAL", false, none},
        {"a nine-character name loses its ninth", Form::Tavorin, none, "text abcdefghi\nkey Enter", "abcdefgh.sen",
         false, none},
        {"filtered characters", Form::Tavorin, none, "text a.b*c\"d/e:f?g\\h|i\nkey Enter", "abcdefgh.sen", false,
         none},
        {"backspace", Form::Tavorin, none, "text abc\nkey Backspace\ntext d\nkey Enter", "abd.sen", false, none},
        {"backspace with nothing typed", Form::Kolvane, none, "key Backspace\ntext x\nkey Enter", "x.PAL", false, none},
        {"extended keys enter nothing", Form::Tavorin, none, "key Up F1 Left Del\ntext q\nkey Enter", "q.sen", false,
         none},
        {"Esc keeps the name", Form::Tavorin, none, "text xy\nkey Esc", "xy.sen", false, none},
        {"empty file deleted without a prompt",
         Form::Tavorin,
         {{"E.SEN", ""}},
         "text E\nkey Enter",
         "E.sen",
         false,
         none},
        // An agreed overwrite leaves the file for the caller's save to replace.
        {"overwrite with y",
         Form::Tavorin,
         {{"D.SEN", "data"}},
         "text D\nkey Enter\nkey y",
         "D.sen",
         true,
         {{"D.SEN", "data"}}},
        {"overwrite with Enter",
         Form::Kolvane,
         {{"D.PAL", "data"}},
         "text D\nkey Enter\nkey Enter",
         "D.PAL",
         true,
         {{"D.PAL", "data"}}},
        {"overwrite with an arrow",
         Form::Tavorin,
         {{"D.SEN", "data"}},
         "text D\nkey Enter\nkey Down",
         "D.sen",
         true,
         {{"D.SEN", "data"}}},
        {"declined with n, Tavorin",
         Form::Tavorin,
         {{"D.SEN", "data"}},
         "text D\nkey Enter\nkey n\nwait 2100",
         "Untitled.sen",
         true,
         {{"D.SEN", "data"}}},
        {"declined with N, Kolvane",
         Form::Kolvane,
         {{"D.PAL", "data"}},
         "text D\nkey Esc\nkey N\nwait 2100",
         "",
         true,
         {{"D.PAL", "data"}}},
        {"a key ends the 2-second message",
         Form::Kolvane,
         {{"D.PAL", "data"}},
         "text D\nkey Esc\nkey n\nkey x",
         "",
         true,
         {{"D.PAL", "data"}}},
        {"typed Untitled leaves the file alone",
         Form::Tavorin,
         {{"UNTITLED.SEN", "keep"}},
         "text Untitled\nkey Enter",
         "Untitled.sen",
         false,
         {{"UNTITLED.SEN", "keep"}}},
    };
    shared_test::write_real_font();
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the font alone and then gets just its own files, so what an
        // earlier case left cannot cause a prompt.
        for (const std::string& name : shared_test::folder_names())
            if (name != "DREVIN.FNT") std::filesystem::remove(name);
        for (const auto& [name, bytes] : c.files) shared_test::write_file(name, bytes);
        // The new variable hides the member function of the same name from its own initialiser
        // onwards, so the call needs this->.
        shared_test::RunResult run = this->run(c.form, c.script);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(entry_result, c.result);
        EXPECT_TRUE(screen_restored);
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a test for a prefix; whatever follows in the log line is ignored.
        bool toned = std::any_of(run.log.begin(), run.log.end(),
                                 [](const std::string& line) { return line.rfind("tone 1000 1", 0) == 0; });
        EXPECT_EQ(toned, c.prompted);
        EXPECT_EQ(folder_contents(), c.files_after);
    }
}

TEST_F(NameEntryTest, CursorFollowsTypingAndBackspace) {
    shared_test::write_real_font();
    struct Case {
        std::string typing;
        int cursor_x;
    };
    // "_" lights row 7 of the glyph: y 118, x + 1 .. x + 5.
    for (const Case& c :
         {Case{"text a\nkey Backspace", 115}, Case{"text abcdefghi", 115 + 8 * 6}, Case{"text il", 115 + 4}}) {
        SCOPED_TRACE(c.typing);
        // The dump comes before Enter, while the dialog and its cursor are still on the screen.
        auto run = this->run(Form::Tavorin, c.typing + "\ndump mid.dump\nkey Enter");
        ASSERT_EQ(run.status, 0);
        shared_test::RunResult mid;
        mid.dump = shared_test::read_file("mid.dump");
        // The dump is 64000 bytes of pixels and 768 more. A short or absent dump stops the test
        // here, before pixels are read from it.
        ASSERT_EQ(mid.dump.size(), 64768u);
        // The cursor starts at x 115 and moves by the advance of each accepted letter: eight
        // letters of 6 give 163, and "il" gives 119 because both advance 2. The five lit pixels
        // together with the dark ones on either side fix the position exactly.
        for (int x = c.cursor_x + 1; x <= c.cursor_x + 5; ++x) EXPECT_EQ(mid.pixel(x, 118), 255) << x;
        EXPECT_NE(mid.pixel(c.cursor_x + 6, 118), 255);
        EXPECT_NE(mid.pixel(c.cursor_x, 118), 255);
    }
}

TEST(PulseColour, ClimbsToSixtyThreeThenFallsBackToTen) {
    pc::testing::FakeMachine machine;
    // The pulse keeps its state between calls, so without the reset the first value would depend
    // on what ran earlier.
    shared::pulse_reset();
    std::vector<int> reds;
    // Entry i holds the red value after i + 1 steps: entry 62 is the peak of 63, entry 63 has
    // dropped straight to 10, and two more steps climb to 12.
    for (int i = 0; i < 66; ++i) {
        shared::pulse_step();
        reds.push_back(pc::dac_register(255).r);
    }
    EXPECT_EQ(reds.front(), 1);
    EXPECT_EQ(reds[62], 63);
    EXPECT_EQ(reds[63], 10);
    EXPECT_EQ(reds[65], 12);
}

TEST(DialogBackground, KolvaneClearsTheSavedRectangleAndRestoreBringsItBack) {
    pc::testing::FakeMachine machine;
    pc::set_graphics_mode();
    for (Form form : {Form::Tavorin, Form::Kolvane}) {
        shared_test::use_form(form);
        // Drawn again for each form, since the fill further down leaves colour 99 over the area
        // from the pass before.
        draw_stripes();
        shared::background_save(10, 20, 30, 40);
        // A stripe's colour is x % 50 + 1, so x 10 has 11 and x 30 has 31. Both corners belong to
        // the rectangle, while x 31 lies just outside it and keeps 32 in either form.
        EXPECT_EQ(pc::read_pixel(10, 20), form == Form::Kolvane ? 0 : 11);
        EXPECT_EQ(pc::read_pixel(30, 40), form == Form::Kolvane ? 0 : 31);
        EXPECT_EQ(pc::read_pixel(31, 40), 32);
        // The fill reaches beyond the saved rectangle on purpose: x 31 must still be 99 after the
        // restore, which shows that only the saved part is written back.
        pc::fill_box(0, 0, 100, 100, 99);
        shared::background_restore();
        EXPECT_EQ(pc::read_pixel(10, 20), 11);
        EXPECT_EQ(pc::read_pixel(30, 40), 31);
        EXPECT_EQ(pc::read_pixel(31, 40), 99);
    }
}

}  // namespace
