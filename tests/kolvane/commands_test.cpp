// The menu column and its commands.
#include <algorithm>
#include <string>

#include "formats/default_palette.h"
#include "tests/kolvane/kolvane_run.h"

namespace kolvane_test {
namespace {

// Runs the menu commands by script and checks what they leave on the screen, in the colour
// registers, in the print log and in the palette files. A test usually writes its palette files
// first, plays one script through run_main, and then reads the result and the files back. Several
// scripts end with MakeGry and Save, because the file that turns grey shows which one the program
// holds as current. The constants are the y of the menu rows. Runs that choose Quit end with
// status 0, and the others checked here end with status 3.
constexpr int kLoad = 10, kSave = 20, kSaveAs = 30, kMakeDef = 50, kMakeGry = 60;
constexpr int kSwap = 80, kSame = 90, kMenuOff = 100;

// The remainders keep components within 0 to 63 and make neighbouring entries differ. Entries 1, 2
// and 10 are then set to easy values: 1 and 2 for the two-colour commands, and 10 with green as
// its brightest component, so its grey is 40. Entry 0 comes out as (5, 0, 40), not black, so a
// test can tell whether it was touched.
Palette coloured_palette() {
    Palette p{};
    for (int n = 0; n < 145; ++n) p[n] = {(n + 5) % 64, (2 * n) % 64, (n + 40) % 64};
    p[1] = {10, 20, 30};
    p[2] = {40, 50, 60};
    p[10] = {10, 40, 20};
    return p;
}

// Converts the table to the tests' own Palette so that whole palettes compare with one ==. It
// covers entries 0 to 144, like the other palettes here.
Palette default_palette() {
    Palette p{};
    const auto table = formats::default_palette();
    for (int n = 0; n < 145; ++n) p[n] = {table[n].red, table[n].green, table[n].blue};
    return p;
}

// Empty means colour 0 in columns 270 to 319, from the top of the screen down to and including y2.
// Starting at y 0 takes in the title above the first row.
bool column_is_empty(const RunResult& r, int y2) {
    for (int y = 0; y <= y2; ++y) {
        for (int x = 270; x <= 319; ++x) {
            if (r.pixel(x, y) != 0) return false;
        }
    }
    return true;
}

// The highlight covers 11 pixel rows, here y 50 to 60, so its last row is also the first y of the
// row below. That is why y 60 must be 202 and y 61 must be 0.
TEST_F(KolvaneRun, MenuOpensWithItsHighlightFollowingThePointer) {
    const RunResult r = run_main("click right 20 100\nmove " + menu_row(kMakeDef));
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(r.pixel(319, kMakeDef), 202);
    EXPECT_EQ(r.pixel(319, kMakeDef + 10), 202);
    EXPECT_EQ(r.pixel(319, kLoad), 0) << "the highlight left the first row";
    EXPECT_EQ(r.pixel(319, kMakeDef + 11), 0);
    // Row text under the highlight shows as 204 xor 202.
    EXPECT_NE(std::count(r.dump.begin() + 320 * kMakeDef, r.dump.begin() + 320 * (kMakeDef + 10), '\x06'), 0);
}

// The row texts, or the highlight bar over them.
bool menu_is_open(const RunResult& r) {
    // Text under the bar turns into 6, which is not looked for: the bar's own 202 around it is
    // enough.
    for (int y = 10; y <= 150; ++y) {
        for (int x = 270; x <= 319; ++x) {
            if (r.pixel(x, y) == 204 || r.pixel(x, y) == 202) return true;
        }
    }
    return false;
}

// Four separate runs, so no click inherits an open menu from the one before. The clicks at y 300
// lie below the picture and must still open the menu.
TEST_F(KolvaneRun, LeftClickOpensTheMenuOnlyRightOfX270) {
    EXPECT_FALSE(menu_is_open(run_main("click left 260 100")));
    EXPECT_TRUE(menu_is_open(run_main("click left 271 100")));
    EXPECT_TRUE(menu_is_open(run_main("click left 300 300")));
    EXPECT_TRUE(menu_is_open(run_main("click right 20 300")));
}

// Both buttons held is neither a left nor a right click; releasing the
// right one first leaves a harmless left press away from every zone.
TEST_F(KolvaneRun, BothButtonsTogetherDoNothing) {
    // The left button is still down for a moment after the right one goes up, so that moment
    // counts as a left click. At (20, 185) it hits nothing that reacts.
    const RunResult r = run_main("move 20 185\ndown left\ndown right\nwait 300\nup right\nup left\nwait 200");
    ASSERT_EQ(r.status, 3);
    EXPECT_FALSE(menu_is_open(r));
    EXPECT_EQ(r.pixel(90, 153), 203) << "the work colour stays 136";
}

// The commands leave the numbers alone; the pass that opened the menu with
// the left button redraws them at its end, a right-button pass does not.
struct RedrawCase {
    // The opening click has no position of its own; the test appends the menu row, so the pointer
    // already stands on the command when the menu opens.
    const char* name;
    const char* open;
    bool redrawn;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages, where it
// would otherwise show the struct's raw bytes. The PrintTo functions of the other case structs do
// the same.
void PrintTo(const RedrawCase& row, std::ostream* out) { *out << row.name; }

// KolvaneRun is already a test fixture and serves the plain TEST_F tests too, so the parameter is
// mixed in through WithParamInterface instead of TestWithParam, which would bring in a second Test
// base.
class NumbersAfterTheMenu : public KolvaneRun, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(NumbersAfterTheMenu, FollowOnlyALeftButtonPass) {
    write_file("DREVIN.PAL", palette_file_bytes(coloured_palette()));  // 136 is (13, 16, 48)
    // MakeGry turns (13, 16, 48) into 48 throughout. Red was 13, so a 48 printed at column 14, the
    // place of the red number, can only come from a redraw after the command.
    const RunResult r = run_main(std::string(GetParam().open) + " " + menu_row(kMakeGry) + "\nclick right\nwait 300");
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(r.reg(136), (Colour{48, 48, 48}));
    EXPECT_EQ(r.logged("print 1 14 203 \" 48 \" nl"), GetParam().redrawn);
}

INSTANTIATE_TEST_SUITE_P(Kolvane, NumbersAfterTheMenu,
                         ::testing::Values(RedrawCase{"LeftClick", "click left", true},
                                           RedrawCase{"RightClick", "click right", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The script is the whole session, and the status tells how it went: 0 if the program quit, 3 if
// it was still running when the script ended.
struct QuitCase {
    const char* name;
    const char* script;
    int status;
};

void PrintTo(const QuitCase& row, std::ostream* out) { *out << row.name; }

class MenuChoice : public KolvaneRun, public ::testing::WithParamInterface<QuitCase> {};

// The rows that keep the menu open are proved by the last click: on the Quit row it ends the
// program only if the menu is still open. Had the menu closed, that click would merely open it
// again and the status would be 3, which is what MenuOffClosesIt expects. In the swatch case only
// the pointer's y matters, since x 20 is far outside the column.
TEST_P(MenuChoice, ChoosesTheHighlightedRowWhereverTheClickIs) {
    const RunResult r = run_main(GetParam().script);
    EXPECT_EQ(r.status, GetParam().status);
    if (GetParam().status == 0) {
        EXPECT_EQ(r.log.back(), "exit 0");
    }
}

// The case name becomes part of the test name, so it must be unique within the suite and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kolvane, MenuChoice,
    ::testing::Values(
        QuitCase{"QuitRow", "click right 300 145\nclick left", 0},
        QuitCase{"BelowTheLastRowIsQuit", "click right 300 190\nclick right", 0},
        QuitCase{"ClickOnASwatchRunsTheHighlightedRow", "click right 300 145\nclick left 20 145", 0},
        QuitCase{"BlankRowKeepsTheMenuOpen", "click right 300 45\nclick right\nmove 300 145\nclick right", 0},
        QuitCase{"RowsWithoutTextKeepTheMenuOpen", "click right 300 125\nclick left\nclick left 300 145", 0},
        QuitCase{"MenuOffClosesIt", "click right 300 105\nclick right\nmove 300 145\nclick left", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KolvaneRun, MenuOffClearsTheColumnAndTheTitle) {
    const RunResult r = run_main(choose(kMenuOff));
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    EXPECT_TRUE(column_is_empty(r, 150));
}

// The start palette differs from the default one, so registers 1 to 144 must really be loaded.
// Register 0 is the exception: the file gets the default entry 0, while the register keeps its (5,
// 6, 7).
TEST_F(KolvaneRun, MakeDefWritesTheDefaultPaletteAndKeepsRegisterZero) {
    Palette start{};
    start.fill({1, 2, 3});
    start[0] = {5, 6, 7};
    write_file("DREVIN.PAL", palette_file_bytes(start));
    const RunResult r = run_main(choose(kMakeDef));
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);

    const std::string file = read_file("DREVIN.PAL");
    ASSERT_EQ(file.size(), 876u);
    EXPECT_EQ(file[0], '\xFD');
    // Bytes 5 and 6 hold the data length, low byte first: 101 + 3 * 256 = 869. With the 7 bytes in
    // front this gives the file size of 876.
    EXPECT_EQ(file[5], 101);
    EXPECT_EQ(file[6], 3);
    const Palette saved = palette_from_file_bytes(file);
    const Palette expected = default_palette();
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved[47], (Colour{63, 35, 0}));
    EXPECT_EQ(saved[144], (Colour{33, 33, 33}));
    for (int n = 1; n <= 144; ++n) EXPECT_EQ(r.reg(n), expected[n]) << "register " << n;
    EXPECT_EQ(r.reg(0), (Colour{5, 6, 7}));
    EXPECT_TRUE(r.logged("print 1 1 203 \"DREVIN.PAL\""));
    EXPECT_TRUE(column_is_empty(r, 150));
}

TEST_F(KolvaneRun, MakeDefLeavesNoTailOfALongerNameAtTheTop) {
    // ABCDEFGH.PAL has 12 characters and DREVIN.PAL has 10, so printing the new name alone would
    // leave two letters standing. The order check below makes sure the longer name was really
    // shown first.
    const RunResult r = run_main(choose(kSaveAs) + "text abcdefgh\nkey Enter\n" + choose(kMakeDef));
    ASSERT_EQ(r.status, 3);
    ASSERT_TRUE(r.logged_before("print 1 1 203 \"ABCDEFGH.PAL\"", "print 1 1 203 \"DREVIN.PAL\""));
    // Text columns 11 and 12 held the "AL" of the longer name.
    for (int y = 0; y < 8; ++y) {
        for (int x = 80; x < 96; ++x) EXPECT_EQ(r.pixel(x, y), 0) << x << "," << y;
    }
}

TEST_F(KolvaneRun, MakeDefMakesDrevinPalTheCurrentFile) {
    remove_file("DREVIN.PAL");  // the start-up names the palette SYSTEM.PAL
    // Default entry 47 is (63, 35, 0), so the file holds (63, 63, 63) there only if the last Save
    // went to DREVIN.PAL, over what MakeDef had written. A Save under the start-up name would have
    // created SYSTEM.PAL.
    const RunResult r = run_main(choose(kMakeDef) + choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_FALSE(has_file("SYSTEM.PAL"));
    const Palette saved = palette_from_file_bytes(read_file("DREVIN.PAL"));
    EXPECT_EQ(saved[47], (Colour{63, 63, 63}));
}

TEST_F(KolvaneRun, MakeGryTurnsEveryGameColourIntoItsBrightestComponent) {
    const Palette start = coloured_palette();
    write_file("DREVIN.PAL", palette_file_bytes(start));
    // The command itself changes only the registers; Save is added so that the result can be read
    // from the file as well. Entry 10, (10, 40, 20), becomes 40 throughout, the maximum and not an
    // average.
    const RunResult r = run_main(choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    const Palette saved = palette_from_file_bytes(read_file("DREVIN.PAL"));
    EXPECT_EQ(saved[0], start[0]) << "entry 0 is no game colour";
    EXPECT_EQ(saved[10], (Colour{40, 40, 40}));
    for (int n = 1; n <= 144; ++n) {
        const int grey = std::max({start[n].r, start[n].g, start[n].b});
        EXPECT_EQ(saved[n], (Colour{grey, grey, grey})) << "entry " << n;
        EXPECT_EQ(r.reg(n), saved[n]) << "register " << n;
    }
}

// The picks are the clicks that follow the command. The work colour is the one left selected,
// which is the second colour picked.
struct TwoPickCase {
    const char* name;
    int row;
    const char* picks;
    Colour first, second;  // registers 1 and 2 afterwards
    int work_colour;
};

void PrintTo(const TwoPickCase& row, std::ostream* out) { *out << row.name; }

class TwoPicks : public KolvaneRun, public ::testing::WithParamInterface<TwoPickCase> {};

// Swap exchanges the two registers, and picking one colour twice changes nothing. Same copies the
// first colour over the second, so register 2 ends as (10, 20, 30). A first click in a gap hits no
// swatch and the work colour 136 serves as the source, which puts (13, 16, 48) into register 2.
TEST_P(TwoPicks, ChangeTheTwoColoursAndSelectTheSecond) {
    const TwoPickCase& c = GetParam();
    write_file("DREVIN.PAL", palette_file_bytes(coloured_palette()));
    const RunResult r = run_main(choose(c.row) + c.picks);
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    EXPECT_EQ(r.reg(1), c.first);
    EXPECT_EQ(r.reg(2), c.second);
    EXPECT_EQ(r.pixel(marker_corner_x(c.work_colour), marker_corner_y(c.work_colour)), 203);
    EXPECT_TRUE(column_is_empty(r, 150));
    // Both prompts are gone from the message line.
    for (int x = 0; x < 200; ++x) EXPECT_NE(r.pixel(x, 195), 200);
}

// Colour 1 is (10, 20, 30) and colour 2 (40, 50, 60); (5, 15) lies on
// swatch 1, (18, 15) on swatch 2 and (12, 15) in the gap between them.
INSTANTIATE_TEST_SUITE_P(
    Kolvane, TwoPicks,
    ::testing::Values(TwoPickCase{"Swap", kSwap, "click left 5 15\nclick left 18 15", {40, 50, 60}, {10, 20, 30}, 2},
                      TwoPickCase{
                          "SwapWithItself", kSwap, "click left 5 15\nclick left 6 14", {10, 20, 30}, {40, 50, 60}, 1},
                      TwoPickCase{"Same", kSame, "click left 5 15\nclick left 18 15", {10, 20, 30}, {10, 20, 30}, 2},
                      TwoPickCase{"SameAsTheWorkColourFromAGap",
                                  kSame,
                                  "click left 12 15\nclick left 18 15",
                                  {10, 20, 30},
                                  coloured_palette()[136],
                                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KolvaneRun, SwapShowsItsFirstPromptUntilTheFirstPick) {
    // No pick follows, so the script runs out while the command still waits for its first one and
    // the prompt, drawn in colour 200, is still in the dump.
    const RunResult r = run_main(choose(kSwap));
    ASSERT_EQ(r.status, 3);
    bool prompt = false;
    for (int x = 0; x < 200; ++x) prompt = prompt || r.pixel(x, 195) == 200 || r.pixel(x, 194) == 200;
    EXPECT_TRUE(prompt);
}

// The typed case survives in the file name, mypal.PAL, while the screen shows capitals. The old
// name is blanked before the new one is printed. DREVIN.PAL must stay as it was, because both the
// grey palette and the Save belong to the new file.
TEST_F(KolvaneRun, SaveAsWithASmallLetterNameShowsItInCapitals) {
    const Palette start = coloured_palette();
    write_file("DREVIN.PAL", palette_file_bytes(start));
    const RunResult r = run_main(choose(kSaveAs) + "text mypal\nkey Enter\n" + choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    EXPECT_TRUE(r.logged_before("print 1 1 203 \"            \"", "print 1 1 203 \"MYPAL.PAL\""));
    ASSERT_TRUE(has_file("mypal.PAL"));
    const Palette saved = palette_from_file_bytes(read_file("mypal.PAL"));
    EXPECT_EQ(saved[10], (Colour{40, 40, 40})) << "Save writes the new current file";
    EXPECT_EQ(palette_from_file_bytes(read_file("DREVIN.PAL")), start);
}

// An empty name must not become a file called just ".PAL", nor replace the current name.
TEST_F(KolvaneRun, SaveAsWithNothingTypedSavesNothing) {
    write_file("DREVIN.PAL", palette_file_bytes(coloured_palette()));
    const RunResult r = run_main(choose(kSaveAs) + "key Enter\n" + choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_FALSE(has_file(".PAL"));
    // The current file is still the game's palette.
    EXPECT_EQ(palette_from_file_bytes(read_file("DREVIN.PAL"))[10], (Colour{40, 40, 40}));
}

// Save As over a file that holds data: y replaces it and makes it current,
// n keeps it and leaves the game's palette the current file.
struct OverwriteCase {
    const char* name;
    const char* answer;
    bool replaced;
};

void PrintTo(const OverwriteCase& row, std::ostream* out) { *out << row.name; }

class SaveAsOverAFile : public KolvaneRun, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(SaveAsOverAFile, AsksFirst) {
    const Palette start = coloured_palette();
    write_file("DREVIN.PAL", palette_file_bytes(start));
    write_file("OTHER.PAL", palette_file_bytes(default_palette()));
    // The name is typed in small letters, yet it must be found to match the existing OTHER.PAL, or
    // no question would be asked. The grey palette saved at the end then lands in whichever file
    // is current.
    const RunResult r = run_main(choose(kSaveAs) + "text other\nkey Enter\nkey " + GetParam().answer + "\nwait 2100\n" +
                                 choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    const Palette other = palette_from_file_bytes(read_file("OTHER.PAL"));
    const Palette game = palette_from_file_bytes(read_file("DREVIN.PAL"));
    if (GetParam().replaced) {
        EXPECT_EQ(other[10], (Colour{40, 40, 40})) << "Save writes the new current file";
        EXPECT_EQ(game, start);
    } else {
        EXPECT_EQ(other, default_palette());
        EXPECT_EQ(game[10], (Colour{40, 40, 40}));
    }
}

INSTANTIATE_TEST_SUITE_P(Kolvane, SaveAsOverAFile,
                         ::testing::Values(OverwriteCase{"Yes", "y", true}, OverwriteCase{"No", "n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// OTHER.PAL is the only palette file left, so ok takes it without a click in the list. Register 0
// is compared too: unlike MakeDef, Load replaces it.
TEST_F(KolvaneRun, LoadTakesTheChosenFileAndMakesItCurrent) {
    remove_file("DREVIN.PAL");
    const Palette other = coloured_palette();
    write_file("OTHER.PAL", palette_file_bytes(other));
    const RunResult r = run_main(choose(kLoad) + "click left 188 20\n");  // ok
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    EXPECT_TRUE(r.logged("print 1 1 203 \"OTHER.PAL         \""));
    EXPECT_TRUE(r.logged("print 1 1 24 \"OTHER.PAL\""));
    for (int n = 0; n <= 144; ++n) EXPECT_EQ(r.reg(n), other[n]) << "register " << n;
}

TEST_F(KolvaneRun, SaveAfterLoadWritesTheLoadedFile) {
    remove_file("DREVIN.PAL");
    write_file("OTHER.PAL", palette_file_bytes(coloured_palette()));
    const RunResult r = run_main(choose(kLoad) + "click left 188 20\n" + choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    EXPECT_FALSE(has_file("SYSTEM.PAL"));
    EXPECT_EQ(palette_from_file_bytes(read_file("OTHER.PAL"))[10], (Colour{40, 40, 40}));
}

// The chooser's ok button lies over the blue slider's up button: closing a
// Load opened with the left button must not count blue up.
TEST_F(KolvaneRun, ClosingTheChooserDoesNotMoveASlider) {
    remove_file("DREVIN.PAL");
    const Palette other = coloured_palette();
    write_file("OTHER.PAL", palette_file_bytes(other));
    // The first click opens the menu with the pointer on Load, the second chooses it, and the
    // third presses ok. A miscounted press would leave blue at 49 instead of 48.
    const RunResult r = run_main("click left 300 15\nclick left 300 15\nclick left 188 20\n");
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(r.reg(136), other[136]);
}

// Two files listed: the bar on the sixth row marks an entry that holds no
// name, so ok loads nothing and the game's palette stays the current file.
TEST_F(KolvaneRun, LoadOfAnEmptyRowLoadsNothing) {
    const Palette start = coloured_palette();
    write_file("DREVIN.PAL", palette_file_bytes(start));
    write_file("OTHER.PAL", palette_file_bytes(default_palette()));
    const RunResult r =
        run_main(choose(kLoad) + "click left 150 85\nclick left 188 20\n" + choose(kMakeGry) + choose(kSave));
    ASSERT_EQ(r.status, 3);
    // The prefix ends in a space on purpose: without it the channel numbers, printed at column 14
    // as "print 1 14", would be counted as names.
    EXPECT_EQ(std::count_if(r.log.begin(), r.log.end(),
                            [](const std::string& line) { return line.starts_with("print 1 1 "); }),
              1)
        << "only the start-up printed a name";
    EXPECT_EQ(palette_from_file_bytes(read_file("DREVIN.PAL"))[10], (Colour{40, 40, 40}));
    EXPECT_EQ(palette_from_file_bytes(read_file("OTHER.PAL")), default_palette());
}

// Loading an empty file deletes it, so the next Load finds no file: ok on
// "No Files" loads nothing, not the name the first listing held.
TEST_F(KolvaneRun, LoadAfterTheOnlyFileWasDeletedLoadsNothing) {
    remove_file("DREVIN.PAL");
    write_file("EMPTY.PAL", "");
    // The first Load takes EMPTY.PAL and the second opens on an empty list. Had the old name been
    // kept, the padded name would be printed twice.
    const RunResult r = run_main(choose(kLoad) + "click left 188 20\n" + choose(kLoad) + "click left 188 20\n");
    ASSERT_EQ(r.status, 3);
    EXPECT_FALSE(has_file("EMPTY.PAL"));
    // Load prints the chosen name padded with spaces, in the colour of the
    // moment.
    EXPECT_EQ(std::count_if(r.log.begin(), r.log.end(),
                            [](const std::string& line) {
                                return line.starts_with("print 1 1 ") && line.ends_with(" \"EMPTY.PAL         \"");
                            }),
              1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "print 1 1 3 \"System.pal\""), 2)
        << "the start-up and the first Load";
}

TEST_F(KolvaneRun, LoadCancelledKeepsThePalette) {
    const Palette start = coloured_palette();
    write_file("DREVIN.PAL", palette_file_bytes(start));
    write_file("OTHER.PAL", palette_file_bytes(default_palette()));
    // OTHER.PAL holds a different palette, so a cancel that loaded anyway would show in the
    // registers.
    const RunResult r = run_main(choose(kLoad) + "click left 188 90\n");  // cancel
    ASSERT_EQ(r.status, 3);
    EXPECT_TRUE(r.pointer_visible);
    for (int n = 0; n <= 144; ++n) EXPECT_EQ(r.reg(n), start[n]) << "register " << n;
}

}  // namespace
}  // namespace kolvane_test
