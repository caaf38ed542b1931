// The directory listing and both file choosers on folders of 0, 1, 7 and
// 20 files: Tavorin's keyboard list with its thumb, Kolvane's mouse list.
#include "kolvane/chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "shared/delay.h"
#include "shared/font.h"
#include "tavorin/chooser.h"
#include "tavorin/listing.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

using shared_test::Form;

// Writes F01 up to the given count, so slot numbers can be compared with a known number of
// matches. Every file holds one byte and so is not empty; a count of 0 writes nothing.
void make_files(int count, const char* extension) {
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.%s", i, extension);
        shared_test::write_file(name, "x");
    }
}

// Tavorin's slots hold names filled out with spaces to 14 characters: "A.SEN" is 5 letters and 9
// spaces. A longer name would be cut by the same resize.
std::string padded(std::string name) {
    name.resize(14, ' ');
    return name;
}

// ------------------------------------------------------------- listing ----

TEST(DirectoryListing, PlainValidFilesInUpperCaseOnly) {
    pc::testing::ScratchDir dir;
    // Three of the six may be listed. ".hidden.sen" has nothing before its first dot,
    // "toolongname" has eleven characters where eight are the limit, and "x.pal" does not match
    // the pattern.
    for (const char* name : {"a.sen", "B.SEN", "ABCDEFGH.SEN", ".hidden.sen", "toolongname.sen", "x.pal"})
        shared_test::write_file(name, "x");
    // The name fits the pattern, so only its being a directory can keep it out of the count.
    std::filesystem::create_directory("DIR.SEN");
    pc::testing::FakeMachine machine;
    tavorin::TavorinSlots slots = tavorin::fresh_tavorin_slots();
    ASSERT_EQ(tavorin::list_files_tavorin("*.sen", slots), 3);
    // Slots count from 1, so this range is slots 1 to 3. The set makes the comparison independent
    // of the order the directory gives.
    std::set<std::string> names(slots.begin() + 1, slots.begin() + 4);
    EXPECT_EQ(names, (std::set<std::string>{padded("A.SEN"), padded("B.SEN"), padded("ABCDEFGH.SEN")}));
    // The slot after the last name keeps its 14 zero characters, which differ from the spaces that
    // pad a listed name.
    EXPECT_EQ(slots[4], std::string(14, '\0'));
}

TEST(DirectoryListing, KeepsTheDirectoryOrderAndStopsAtTheMaximum) {
    pc::testing::ScratchDir dir;
    make_files(5, "PAL");
    pc::testing::FakeMachine machine;
    kolvane::FileNameList all, three;
    // A marker just past the limit of 3: a listing that wrote one name too many would replace it.
    three[4] = "OLD";
    ASSERT_EQ(kolvane::list_files_kolvane(500, all), 5);
    ASSERT_EQ(kolvane::list_files_kolvane(3, three), 3);
    // The shorter listing must be the beginning of the longer one, whatever order the directory
    // has.
    EXPECT_TRUE(std::equal(three.begin() + 1, three.begin() + 4, all.begin() + 1));
    EXPECT_EQ(three[4], "OLD");
    EXPECT_EQ(kolvane::list_files_kolvane(0, three), 0);
}

TEST(DirectoryListing, NoMatchWritesNoSlot) {
    pc::testing::ScratchDir dir;
    pc::testing::FakeMachine machine;
    kolvane::FileNameList list;
    list[1] = "EARLIER.PAL";
    EXPECT_EQ(kolvane::list_files_kolvane(500, list), 0);
    EXPECT_EQ(list[1], "EARLIER.PAL");
    tavorin::TavorinSlots slots = tavorin::fresh_tavorin_slots();
    EXPECT_EQ(tavorin::list_files_tavorin("*.sen", slots), 0);
    EXPECT_EQ(slots, tavorin::fresh_tavorin_slots());
}

TEST(DirectoryListing, TavorinTakesAtMost249) {
    pc::testing::ScratchDir dir;
    // N0 to N259 are eleven more names than the 249 that fit, so slot 250 has to stay as it was.
    for (int i = 0; i < 260; ++i) shared_test::write_file("N" + std::to_string(i) + ".SEN", "x");
    pc::testing::FakeMachine machine;
    tavorin::TavorinSlots slots = tavorin::fresh_tavorin_slots();
    EXPECT_EQ(tavorin::list_files_tavorin("*.SEN", slots), 249);
    EXPECT_EQ(slots[250], std::string(14, '\0'));
}

// -------------------------------------------------------------- choosers ----

std::string tavorin_choice;
// The headless runner takes a plain function without parameters, so the programs below hand their
// results to the tests through these globals.
int16_t kolvane_choice = -1;
tavorin::TavorinSlots listed_slots;
kolvane::FileNameList kolvane_list;
bool screen_restored = false;

// Colours run 1 to 50 and start again at x = 50, so colour 0 never occurs and neighbouring columns
// always differ; a restore that is one column off shows up.
void draw_stripes() {
    for (int x = 0; x < 320; ++x) pc::draw_line(x, 0, x, 199, x % 50 + 1);
}

// Kolvane's bar strip at (247,189)-(319,197) stays at colour 0.
bool restored_since(const std::vector<uint8_t>& before, bool bar_strip) {
    const uint8_t* now = pc::screen_pixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The strip is skipped, not checked for colour 0: 73 by 9 pixels that may hold
            // anything when bar_strip is set.
            bool strip = bar_strip && x >= 247 && y >= 189 && y <= 197;
            if (!strip && now[y * 320 + x] != before[y * 320 + x]) return false;
        }
    return true;
}

// The stripes are drawn last, so the snapshot each caller takes next holds them and nothing of the
// chooser.
void start_chooser_program(Form form) {
    shared_test::use_form(form);
    shared::keyboard_repeat_setup();
    pc::set_graphics_mode();
    shared::load_font("DREVIN.FNT");
    draw_stripes();
}

// The same pattern is listed separately before the chooser opens, which lets the test turn an
// expected slot number into the exact text the chooser should return.
void tavorin_chooser_program() {
    start_chooser_program(Form::Tavorin);
    listed_slots = tavorin::fresh_tavorin_slots();
    tavorin::list_files_tavorin("*.sen", listed_slots);
    // A copy is needed because screen_pixels points at the live screen; comparing through the
    // pointer alone would compare the screen with itself.
    std::vector<uint8_t> before(pc::screen_pixels(), pc::screen_pixels() + 64000);
    tavorin_choice = tavorin::tavorin_chooser(16, 100, "*.sen");
    screen_restored = restored_since(before, false);
}

void kolvane_chooser_program() {
    start_chooser_program(Form::Kolvane);
    pc::mouse_service(1);
    // The list is global and outlives a run, so it is emptied here to keep names from an earlier
    // case out of this one.
    kolvane_list = kolvane::FileNameList{};
    std::vector<uint8_t> before(pc::screen_pixels(), pc::screen_pixels() + 64000);
    kolvane_choice = kolvane::kolvane_chooser(500, kolvane_list);
    screen_restored = restored_since(before, true);
}

class ChooserTest : public ::testing::Test {
protected:
    // Both programs load DREVIN.FNT from the folder, so it must be written before any run, and the
    // clean-up loops below spare it.
    void SetUp() override { shared_test::write_real_font(); }
    // The program's start-up (the calibration, the mouse reset that centres
    // the pointer) is over before the script's first step.
    static shared_test::RunResult run(void (*program)(), const std::string& script) {
        return shared_test::run_headless(program, "wait 200\n" + script);
    }
    pc::testing::ScratchDir dir;
};

// Each copy gets its own line end. A line that already ends in one, such as kDown, has to lose it
// first or the script gains blank lines.
std::string repeat(const std::string& line, int times) {
    std::string lines;
    for (int i = 0; i < times; ++i) lines += line + "\n";
    return lines;
}

struct TavorinCase {
    int files;
    std::string keys;
    int chosen;  // slot number, 0 for "null"
};

TEST_F(ChooserTest, TavorinChoosesWithTheKeyboard) {
    // The selection starts on slot 1 and stops at both ends. With 7 files nine Downs reach 7 and
    // one Up gives 6; with 20 files nineteen Downs reach 20 and four Ups give 16.
    const std::vector<TavorinCase> cases = {
        {0, "key Down Up Enter", 0},
        {0, "key Space", 0},
        {1, "key Down Down Enter", 1},
        {1, "key Esc", 0},
        {7, repeat("key Down", 6) + "key Enter", 7},
        {7, repeat("key Down", 9) + "key Up Space", 6},
        {7, "key Down Esc", 0},
        {20, repeat("key Down", 19) + repeat("key Up", 4) + "key Enter", 16},
    };
    for (const TavorinCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files: " + c.keys);
        // All cases share the fixture's one folder, so files of the case before must go or the
        // counts would add up.
        for (const std::string& name : shared_test::folder_names())
            if (name != "DREVIN.FNT") std::filesystem::remove(name);
        make_files(c.files, "SEN");
        // A value no case expects, so a run that ends before the chooser returns cannot pass on
        // the previous result.
        tavorin_choice = "(not returned)";
        auto result = run(tavorin_chooser_program, c.keys);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(tavorin_choice, c.chosen == 0 ? "null" : listed_slots[c.chosen]);
        EXPECT_TRUE(screen_restored);
    }
}

// The thumb's top row: x0+89 dark (133), x0+90..x0+96 light (137).
bool thumb_top_at(const shared_test::RunResult& shot, int y) {
    // The 16 is the x that tavorin_chooser_program passes to the chooser. Three samples, at x 105,
    // 108 and 112, stand for the whole row.
    return shot.pixel(16 + 89, y) == 133 && shot.pixel(16 + 92, y) == 137 && shot.pixel(16 + 96, y) == 137;
}

TEST_F(ChooserTest, TavorinThumbTravelsFromTopToBottomAndScrollsOnTheSixthStep) {
    make_files(7, "SEN");
    // Three dumps from one run: before any key, after five steps and after the sixth. Esc then
    // closes the chooser so that the program can end.
    auto result = run(tavorin_chooser_program, "dump start.dump\n" + repeat("key Down", 5) + "dump five.dump\n" +
                                                   "key Down\ndump six.dump\nkey Esc");
    ASSERT_EQ(result.status, 0);
    shared_test::RunResult start, five, six;
    start.dump = shared_test::read_file("start.dump");
    five.dump = shared_test::read_file("five.dump");
    six.dump = shared_test::read_file("six.dump");
    EXPECT_TRUE(thumb_top_at(start, 116));
    EXPECT_FALSE(thumb_top_at(start, 172));
    // 56 / 6 a step: 5 steps bring the thumb to 116 + 46.67, rounded 163.
    EXPECT_TRUE(thumb_top_at(five, 163));
    // The sixth step completes the travel: 116 + 56 = 172, the bottom position that the first dump
    // must not show.
    EXPECT_TRUE(thumb_top_at(six, 172));
    EXPECT_FALSE(thumb_top_at(six, 116));
    // After the scroll the selection colour stands on row 5 and row 0 has
    // moved on from slot 1: its pixels match the old row 1.
    auto row_pixels = [](const shared_test::RunResult& shot, int row) {
        // One character per pixel, 71 columns by 10 lines, so two rows can be compared as strings
        // wherever they stand on the screen.
        std::string pixels;
        for (int y = 118 + 10 * row; y < 128 + 10 * row; ++y)
            for (int x = 24; x < 95; ++x) pixels += char(shot.pixel(x, y));
        return pixels;
    };
    // Neither row is the selected one, so both are drawn in the same colours and only the names
    // decide whether they match.
    EXPECT_EQ(row_pixels(six, 0), row_pixels(five, 1));
    // The string holds colour numbers, so char(32) looks for colour 32 and not for a space in a
    // file name.
    EXPECT_NE(row_pixels(six, 5).find(char(32)), std::string::npos);
    EXPECT_EQ(row_pixels(six, 4).find(char(32)), std::string::npos);
}

// Mouse places: the buttons at x 188; rows of the list at y 36 + 9 r.
const std::string kOk = "click left 188 20\n";
const std::string kUp = "click left 188 38\n";
const std::string kDown = "click left 188 56\n";
const std::string kCancel = "click left 188 90\n";
// Row r counts from 0 at the top of the visible list, so the result is the top position plus r:
// top 1 and row 2 give 3.
std::string row(int r) { return "click left 120 " + std::to_string(36 + 9 * r) + "\n"; }

struct KolvaneCase {
    const char* what;
    int files;
    std::string clicks;
    // A position counted from 1, or 0 for cancel. It is not held to the number of files: ok gives
    // 1 in an empty folder, and row 5 gives 6 with three files.
    int16_t result;
};

TEST_F(ChooserTest, KolvaneChoosesWithTheMouse) {
    // Eight rows are visible, so with 20 files the top stops at 20 - 8 + 1 = 13, however many of
    // the fifteen clicks follow, and row 7 gives 13 + 7 = 20. A click at y 103 lies in row (103 -
    // 36) / 9 = 7, hence 8, while y 104 is already outside.
    const std::vector<KolvaneCase> cases = {
        {"no files, ok", 0, kOk, 1},
        {"no files, cancel", 0, kDown + kCancel, 0},
        {"one file", 1, kDown + kOk, 1},
        {"three files, row 5 lies beyond the count", 3, row(5) + kOk, 6},
        {"seven files: top stays 1", 7, kDown + kDown + row(6) + kOk, 7},
        {"twenty files: top runs to 13", 20, repeat(kDown.substr(0, kDown.size() - 1), 15) + row(7) + kOk, 20},
        {"twenty files: up stops at 1", 20, kDown + kUp + kUp + row(2) + kOk, 3},
        {"clicks outside the list leave the bar", 20,
         "click left 102 60\nclick left 174 60\nclick left 120 35\nclick left 120 104\n" + kOk, 1},
        {"bar rows from the click's y", 20, "click left 120 103\n" + kOk, 8},
        {"cancel after choosing", 20, row(3) + kCancel, 0},
    };
    for (const KolvaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : shared_test::folder_names())
            if (name != "DREVIN.FNT") std::filesystem::remove(name);
        make_files(c.files, "PAL");
        kolvane_choice = -1;
        auto result = run(kolvane_chooser_program, c.clicks);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(kolvane_choice, c.result);
        EXPECT_TRUE(screen_restored);
    }
}

TEST_F(ChooserTest, KolvaneShowsNoFilesForAnEmptyFolder) {
    // The fixture's folder holds only the font, so no palette file matches. The dump is taken
    // while the chooser is still open.
    auto result = run(kolvane_chooser_program, "dump open.dump\n" + kCancel);
    ASSERT_EQ(result.status, 0);
    shared_test::RunResult open;
    open.dump = shared_test::read_file("open.dump");
    int text_pixels = 0;
    // The stripes end at colour 50, so pixels of 207 must come from the chooser's text. The loose
    // limit shows that something is written there, not which words.
    for (int y = 61; y < 70; ++y)
        for (int x = 103; x < 160; ++x) text_pixels += open.pixel(x, y) == 207;
    EXPECT_GT(text_pixels, 20);
}

}  // namespace
