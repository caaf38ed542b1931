// Tavorin driven end to end through scripts, as a user would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tavorin_run.h"
#include "tests/common/row_names.h"

using namespace std::string_literals;

namespace tavorin_test {
namespace {

using Tavorin = TavorinRun;

// Pixels of a box, for "only these colours are left here" checks.
bool box_holds_only(const RunResult& r, int x1, int y1, int x2, int y2, std::initializer_list<int> colours) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (std::find(colours.begin(), colours.end(), r.pixel(x, y)) == colours.end()) return false;
    return true;
}

bool box_has(const RunResult& r, int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (r.pixel(x, y) == colour) return true;
    return false;
}

// A dump the script wrote along the way.
RunResult dump_file(const std::string& path) {
    RunResult dumped;
    std::ifstream in(path, std::ios::binary);
    dumped.dump.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(dumped.dump.size(), 64768u) << path;
    return dumped;
}

// A straight edge (or any box) that holds one colour only.
struct Edge {
    int x1, y1, x2, y2, colour;
};
void expect_edges(const RunResult& r, std::initializer_list<Edge> edges) {
    for (const Edge& e : edges)
        EXPECT_TRUE(box_holds_only(r, e.x1, e.y1, e.x2, e.y2, {e.colour}))
            << "(" << e.x1 << "," << e.y1 << ")-(" << e.x2 << "," << e.y2 << ") in " << e.colour;
}

// The top-left pixel of pit column c and pit row r.
constexpr int cell_left(int column) { return 132 + 11 * column; }
constexpr int cell_top(int row) { return 21 + 7 * row; }

// ------------------------------------------------------------- start-up ----

TEST_F(Tavorin, StartUpScreenRegistersAndImages) {
    // The palette file gives register 0 a colour; the editor makes it black.
    std::string palette = read_file("DREVIN.PAL");
    ASSERT_EQ(palette.size(), 876u);
    palette[7] = 10, palette[9] = 20, palette[11] = 30;
    write_file("DREVIN.PAL", palette);

    // A dump while the title screen runs, after the images were built.
    const std::string title_dump = (work_ / "title.dump").string();
    const RunResult r = run("wait 500\ndump " + title_dump + "\n" + kTitleKey + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.log.back(), "exit 0");
    RunResult title;
    std::ifstream in(title_dump, std::ios::binary);
    title.dump.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(title.dump.size(), 64768u);
    EXPECT_TRUE(box_holds_only(title, 11, 28, 21, 34, {0}));  // both images were built here
    EXPECT_TRUE(box_has(title, 44, 35, 319, 45, 38));         // the title
    EXPECT_TRUE(r.logged("mode 13h"));

    EXPECT_EQ(r.reg(0), (std::array<int, 3>{0, 0, 0}));
    const std::array<std::array<int, 3>, 9> interface = {{{40, 0, 0},
                                                          {0, 40, 0},
                                                          {0, 0, 40},
                                                          {40, 40, 40},
                                                          {30, 30, 30},
                                                          {20, 20, 20},
                                                          {0, 40, 40},
                                                          {20, 0, 0},
                                                          {0, 0, 20}}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.reg(200 + i), interface[i]) << "register " << 200 + i;

    // The panel's texts lie over the scratch areas; no image is left there.
    for (int colour : {5, 7, 8, 123, 126, 127, 140}) {
        EXPECT_FALSE(box_has(r, 11, 28, 21, 34, colour)) << colour;
        EXPECT_FALSE(box_has(r, 22, 35, 33, 41, colour)) << colour;
    }
    // The left wall's first image: light top and right edges, dark left and
    // bottom, fill between; the floor runs under the pit.
    EXPECT_EQ(r.pixel(132, 28), 127);
    EXPECT_EQ(r.pixel(142, 33), 127);
    EXPECT_EQ(r.pixel(132, 34), 123);
    EXPECT_EQ(r.pixel(137, 31), 126);
    EXPECT_EQ(r.pixel(253, 175), 127);
    EXPECT_EQ(r.pixel(200, 178), 126);
    // The cursor's cross on row 2, column 1.
    EXPECT_EQ(r.pixel(144, 36), 140);
    EXPECT_EQ(r.pixel(152, 40), 140);
    EXPECT_EQ(r.pixel(143, 35), 0);
    // Panel texts, the lines and the first help line 9 pixels in.
    EXPECT_TRUE(box_has(r, 0, 0, 62, 8, 138));
    EXPECT_TRUE(box_has(r, 70, 0, 140, 8, 79));
    EXPECT_TRUE(box_holds_only(r, 0, 22, 319, 22, {22}));
    EXPECT_TRUE(box_holds_only(r, 0, 186, 319, 186, {22}));
    EXPECT_TRUE(box_has(r, 9, 189, 319, 199, 30));
    EXPECT_TRUE(box_holds_only(r, 0, 189, 9, 199, {0}));
    // The menu's column is blank while the pit editor has control.
    EXPECT_TRUE(box_holds_only(r, 264, 24, 319, 184, {0}));
}

TEST_F(Tavorin, MissingSupportFileEndsWithStatusZeroAndDrawsNothing) {
    remove_file("pellicor.com");
    const RunResult r = run(std::string(kTitleKey) + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.logged("mode 13h"));
    EXPECT_TRUE(r.log_contains("The following support file is missing !"));
    EXPECT_TRUE(r.log_contains("pellicor.com"));
    EXPECT_EQ(r.dump.substr(0, 64000), std::string(64000, '\0'));
    EXPECT_TRUE(files_ending(".sen").empty());
}

// --------------------------------------------------------------- saving ----

TEST_F(Tavorin, SavingTheStartUpStateWritesTheDefaultFile) {
    const RunResult r = run(kTitleKey + menu_item(3) + type_name("LEVEL1") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("LEVEL1.SEN"), startup_file());
}

TEST_F(Tavorin, NewThenSaveAsClearsWallMarksAndDescription) {
    const RunResult r = run(kTitleKey + menu_item(2) + save_as("FRESH") + kF10);
    EXPECT_EQ(r.status, 0);
    std::string expected = startup_file();
    expected.replace(0, 810, std::string(810, '\0'));
    expected.replace(810, 30, "New senerio" + std::string(19, ' '));
    EXPECT_EQ(read_file("FRESH.SEN"), expected);
}

TEST_F(Tavorin, SaveOfATitledScenarioWritesSilentlyOverIt) {
    // Save As, then a block at row 2, column 1, then Save: no name asked.
    const RunResult r = run(kTitleKey + save_as("TWICE") + "key Space\n" + menu_item(3) + kF10);
    EXPECT_EQ(r.status, 0);
    std::string expected = startup_file();
    put_cell(expected, 2, 1, 3);
    EXPECT_EQ(read_file("TWICE.SEN"), expected);
    EXPECT_EQ(files_ending(".sen").size(), 1u);
}

// ---------------------------------------------------------- pit editing ----

TEST_F(Tavorin, FillPitAndTheNineBlockLimit) {
    // Fill, then column 10 of row 2 is refused (beep, a key is waited for and
    // swallowed: the "q" must not open the menu); after erasing column 9 the
    // row has room for column 10.
    const std::string script = kTitleKey + menu_item(9) + repeat("key Right\n", 9) +
                               "key Space\nkey q\n"
                               "key Left\nkey Space\nkey Right\nkey Space\n" +
                               save_as("FULL") + kF10;
    const RunResult r = run(script);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.count("beep"), 1);

    const std::string file = read_file("FULL.SEN");
    ASSERT_EQ(file.size(), 1092u);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(cell(file, 1, c), 0);
    for (int row = 3; row <= 21; ++row)
        for (int c = 1; c <= 10; ++c) EXPECT_EQ(cell(file, row, c), c <= 9 ? 3 : 0) << row << "," << c;
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(cell(file, 2, c), c == 9 ? 0 : 3) << "row 2, column " << c;
    EXPECT_EQ(cell(file, 2, 0), 1);  // the wall marks stay
    // Blocks on screen: row 21 column 1 filled, row 2 column 9 empty.
    EXPECT_EQ(r.pixel(148, 171), 7);
    EXPECT_EQ(r.pixel(236, 38), 0);
}

TEST_F(Tavorin, AnyNonZeroCellOfAFileCountsAsABlock) {
    // Row 5 holds nine cells of odd values and row 6 all ten: a block on
    // row 5's empty column 10 is refused, while row 6's blocks still erase.
    std::string file = startup_file();
    const int16_t odd[9] = {1, -1, 2, 4, 5, -32768, 7, 100, 3};
    for (int c = 1; c <= 9; ++c) put_cell(file, 5, c, odd[c - 1]);
    for (int c = 1; c <= 10; ++c) put_cell(file, 6, c, static_cast<int16_t>(c));
    write_file("ODDS.SEN", file);
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + repeat("key Down\n", 3) +
                            repeat("key Right\n", 9) + "key Space\nkey z\nkey Down\nkey Space\n" + menu_item(3) + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.count("beep"), 1);
    put_cell(file, 6, 10, 0);
    EXPECT_EQ(read_file("ODDS.SEN"), file);
    // Every loaded block is drawn, whatever its value; the erased one is gone.
    EXPECT_EQ(r.pixel(cell_left(1) + 5, cell_top(5) + 3), 7);
    EXPECT_EQ(r.pixel(cell_left(6) + 5, cell_top(5) + 3), 7);
    EXPECT_EQ(r.pixel(cell_left(10) + 5, cell_top(5) + 3), 0);
    EXPECT_EQ(r.pixel(cell_left(9) + 5, cell_top(6) + 3), 7);
    EXPECT_TRUE(box_holds_only(r, cell_left(10), cell_top(6), cell_left(10) + 10, cell_top(6) + 6, {0, 140}));
}

TEST_F(Tavorin, CursorStopsAtThePitEdges) {
    // Up and left do nothing at the start; down and right stop at row 21,
    // column 10, where the block then goes.
    const std::string script = kTitleKey + std::string("key Up\nkey Left\n") + repeat("key Down\n", 25) +
                               repeat("key Right\n", 15) + "key Space\n" + save_as("EDGE") + kF10;
    const RunResult r = run(script);
    EXPECT_EQ(r.status, 0);
    std::string expected = startup_file();
    put_cell(expected, 21, 10, 3);
    EXPECT_EQ(read_file("EDGE.SEN"), expected);
    EXPECT_EQ(r.pixel(243, 169), 140 ^ 7);  // the cursor's cross over the block's fill
}

TEST_F(Tavorin, SpaceTwiceRestoresTheCellAndTheScreen) {
    const std::string a = (work_ / "a.dump").string(), b = (work_ / "b.dump").string();
    const RunResult r = run(kTitleKey + std::string("key Right\nkey Down\n") + "dump " + a +
                            "\nkey Space\nkey Space\ndump " + b + "\n" + save_as("SAME") + kF10);
    EXPECT_EQ(r.status, 0);
    std::ifstream da(a, std::ios::binary), db(b, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(da)), {});
    const std::string after((std::istreambuf_iterator<char>(db)), {});
    ASSERT_EQ(before.size(), 64768u);
    EXPECT_TRUE(before == after);
    EXPECT_EQ(read_file("SAME.SEN"), startup_file());
}

struct KeyCase {
    const char* key;
    bool opens_menu;
};

std::string row_name(const KeyCase& row) { return test_rows::name_from_text(row.key); }
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row_name(row); }
class PitKeys : public TavorinRun, public ::testing::WithParamInterface<KeyCase> {};

// In the menu, Up then Enter is Quit; in the pit the same two keys do
// nothing, and the script then runs out with the program still running.
TEST_P(PitKeys, OpenTheMenuOrNot) {
    const RunResult r = run(std::string(kTitleKey) + "key " + GetParam().key + "\nkey Up\nkey Enter\n");
    EXPECT_EQ(r.status, GetParam().opens_menu ? 0 : 3);
}
INSTANTIATE_TEST_SUITE_P(Keys, PitKeys,
                         ::testing::Values(KeyCase{"Esc", true}, KeyCase{"F2", true}, KeyCase{"q", true},
                                           KeyCase{"5", true}, KeyCase{"~", true}, KeyCase{"Enter", false},
                                           KeyCase{"Tab", false}, KeyCase{"Backspace", false}, KeyCase{"F3", false},
                                           KeyCase{"Home", false}),
                         test_rows::ByRowName());

TEST_F(Tavorin, F1ShowsKeyHelpAndSwallowsTheNextKey) {
    // The "q" after F1 is taken by the help's wait; Up and Enter then do
    // nothing in the pit.
    const RunResult r = run(std::string(kTitleKey) + "key F1\nkey q\nkey Up\nkey Enter\n");
    EXPECT_EQ(r.status, 3);
}

// ----------------------------------------------------------------- menu ----

TEST_F(Tavorin, MenuEscEndsTheProgramAndF10DoesNothingThere) {
    EXPECT_EQ(run(std::string(kTitleKey) + "key Esc\nkey Esc\n").status, 0);
    EXPECT_EQ(run(std::string(kTitleKey) + "key Esc\nkey F10\n").status, 3);
}

TEST_F(Tavorin, MenuBarWrapsBothWays) {
    // Up on Open lands on Quit.
    EXPECT_EQ(run(std::string(kTitleKey) + "key Esc\nkey Up\nkey Enter\n").status, 0);
    // Down from Quit wraps to Open: Enter opens the chooser, Esc cancels it,
    // and the program goes on (the script runs out).
    const RunResult r =
        run(std::string(kTitleKey) + "key Esc\nkey Up\nkey Down\nkey Enter\nkey Esc\n" + save_as("WRAP") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("WRAP.SEN"), startup_file());
}

TEST_F(Tavorin, MenuDrawsItsItemsAndBarAndEndsWithTheBarOnQuit) {
    // The bar is an exclusive-or box of 204 over item k at (268, 26 + 12k),
    // 52 x 11; an item's text (203) shows through it as 203 ^ 204.
    const int text_under_bar = 203 ^ 204;
    const std::string open = (work_ / "open.dump").string(), blank = (work_ / "blank.dump").string();
    const RunResult r = run(std::string(kTitleKey) + "key Esc\ndump " + open + "\n" + repeat("key Down\n", 4) +
                            "dump " + blank + "\nkey Esc\n");
    EXPECT_EQ(r.status, 0);

    const RunResult first = dump_file(open);
    EXPECT_TRUE(box_has(first, 278, 24, 319, 33, 6));  // "Menu"
    EXPECT_TRUE(box_holds_only(first, 268, 38, 319, 48, {204, text_under_bar}));
    EXPECT_TRUE(box_has(first, 268, 38, 319, 48, text_under_bar));  // "Open"
    expect_edges(first, {{264, 37, 319, 37, 0}, {264, 38, 267, 48, 0}});
    EXPECT_FALSE(box_has(first, 264, 49, 319, 184, 204));
    for (int item : {2, 3, 4, 6, 7, 8, 9, 10, 12})
        EXPECT_TRUE(box_has(first, 270, 26 + 12 * item, 319, 26 + 12 * item + 9, 203)) << "item " << item;
    EXPECT_TRUE(box_holds_only(first, 0, 189, 319, 199, {0, 30}));
    EXPECT_TRUE(box_has(first, 0, 189, 319, 199, 30));  // help entry 1

    // On the blank item 5 the bar covers nothing and the help line is empty.
    const RunResult fifth = dump_file(blank);
    EXPECT_TRUE(box_holds_only(fifth, 268, 86, 319, 96, {204}));
    EXPECT_TRUE(box_holds_only(fifth, 0, 189, 319, 199, {0}));
    EXPECT_FALSE(box_has(fifth, 264, 24, 319, 85, 204));

    // Esc puts the bar on Quit before the program ends.
    EXPECT_TRUE(box_holds_only(r, 268, 170, 319, 180, {204, text_under_bar}));
    EXPECT_TRUE(box_has(r, 268, 170, 319, 180, text_under_bar));
    EXPECT_FALSE(box_has(r, 264, 24, 319, 169, 204));
}

TEST_F(Tavorin, BlankItemsAndExitMenuChangeNothing) {
    const RunResult r = run(kTitleKey + menu_item(5) + menu_item(11) + menu_item(10) + save_as("BLANK") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("BLANK.SEN"), startup_file());
    EXPECT_TRUE(box_holds_only(r, 264, 24, 319, 184, {0}));
}

TEST_F(Tavorin, ClearPitKeepsWallMarksAndEmptiesRowZeroToTwentyOne) {
    const RunResult r = run(kTitleKey + menu_item(9) + menu_item(8) + save_as("CLEAR") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("CLEAR.SEN"), startup_file());
    EXPECT_TRUE(box_holds_only(r, 143, 28, 252, 174, {0, 140}));  // only the cursor is left
}

// ----------------------------------------------------------------- open ----

// A scenario as the game might leave it: values everywhere, a reserved word
// and palette name of its own, changed score rows, bytes past the end.
std::string odd_scenario(std::size_t size) {
    std::string file(std::max<std::size_t>(size, 1092), '\0');
    for (std::size_t i = 0; i < 810; i += 2) put_int16(file, i, static_cast<int16_t>(i % 7 == 0 ? 0 : i - 300));
    file.replace(810, 30, "Stored description ~ here     ");
    put_int16(file, 840, 12);
    put_int16(file, 842, 5);
    put_int16(file, 844, 0x1234);
    put_int16(file, 846, -3);
    file.replace(848, 20, "other.pal\0\0\0\0\0\0\0\0\0\0\0"s.substr(0, 20));
    for (std::size_t i = 868; i < file.size(); ++i) file[i] = static_cast<char>('A' + i % 26);
    file.resize(size);
    return file;
}

struct OpenCase {
    std::size_t size;
};

std::string row_name(const OpenCase& row) { return "Bytes" + std::to_string(row.size); }
void PrintTo(const OpenCase& row, std::ostream* out) { *out << row_name(row); }
class OpenThenSave : public TavorinRun, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenThenSave, KeepsTheFirst868BytesAndTheTail) {
    const std::size_t size = GetParam().size;
    const std::string original = odd_scenario(size);
    write_file("LEVEL2.SEN", original);

    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + menu_item(3) + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files_ending(".sen").size(), 1u);  // the chooser's spaces name no new file

    // A short file reads as if its missing bytes were 0.
    std::string expected = original;
    expected.resize(std::max<std::size_t>(size, 1092), '\0');
    const std::string defaults = startup_file();
    expected.replace(868, 1092 - 868, defaults.substr(868));
    EXPECT_EQ(read_file("LEVEL2.SEN"), expected);
}
INSTANTIATE_TEST_SUITE_P(Sizes, OpenThenSave, ::testing::Values(OpenCase{1200}, OpenCase{1092}, OpenCase{500}),
                         test_rows::ByRowName());

TEST_F(Tavorin, NewKeepsTheReservedWordAndPaletteNameOfAnOpenedFile) {
    const std::string opened = odd_scenario(1092);
    write_file("GAME.SEN", opened);
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + menu_item(2) + save_as("AFTER") + kF10);
    EXPECT_EQ(r.status, 0);
    std::string expected = startup_file();
    expected.replace(0, 810, std::string(810, '\0'));
    expected.replace(810, 30, "New senerio" + std::string(19, ' '));
    expected.replace(844, 2, opened.substr(844, 2));
    expected.replace(848, 20, opened.substr(848, 20));
    EXPECT_EQ(read_file("AFTER.SEN"), expected);
    EXPECT_EQ(read_file("GAME.SEN"), opened);
}

TEST_F(Tavorin, OpenShowsTheFileAndItsValues) {
    std::string file = startup_file();
    put_cell(file, 1, 4, 3);    // above the cursor's reach
    put_cell(file, 21, 10, 9);  // any non-zero value is a block
    put_int16(file, 840, 12);
    write_file("SHOWN.SEN", file);
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.pixel(176 + 5, 28 + 3), 7);   // row 1, column 4
    EXPECT_EQ(r.pixel(242 + 5, 168 + 3), 7);  // row 21, column 10
    EXPECT_TRUE(box_has(r, 57, 36, 100, 46, 138));
}

TEST_F(Tavorin, OpenCancelledChangesNothing) {
    write_file("OTHER.SEN", odd_scenario(1092));
    const RunResult r = run(kTitleKey + menu_item(1) + "key Esc\n" + menu_item(3) + type_name("KEPT") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("KEPT.SEN"), startup_file());
}

// -------------------------------------------------------------- options ----

struct OptionsCase {
    const char* keys;  // inside the dialog, before the final Esc
    int16_t level, block_type, sound;
};

std::string row_name(const OptionsCase& row) { return test_rows::name_from_text(row.keys); }
void PrintTo(const OptionsCase& row, std::ostream* out) { *out << row_name(row); }
class Options : public TavorinRun, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(Options, StepsAndWraps) {
    const RunResult r = run(kTitleKey + menu_item(7) + GetParam().keys + "key Esc\n" + save_as("OPTS") + kF10);
    EXPECT_EQ(r.status, 0);
    const std::string file = read_file("OPTS.SEN");
    ASSERT_EQ(file.size(), 1092u);
    EXPECT_EQ(int16_at(file, 840), GetParam().level);
    EXPECT_EQ(int16_at(file, 842), GetParam().block_type);
    EXPECT_EQ(int16_at(file, 846), GetParam().sound);
    // The bar's scratch box and the exit label are gone.
    EXPECT_TRUE(box_holds_only(r, 0, 170, 69, 180, {0}));
    EXPECT_TRUE(box_holds_only(r, 57, 72, 130, 82, {0}));
}
INSTANTIATE_TEST_SUITE_P(Keys, Options,
                         ::testing::Values(OptionsCase{"key Enter\nkey Enter\nkey Enter\n", 3, 0, 0},
                                           OptionsCase{"key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                                       "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n",
                                                       0, 0, 0},
                                           OptionsCase{"key Down\nkey Space\nkey Down\nkey Enter\n", 0, 1, 1},
                                           OptionsCase{"key Down\nkey Enter\nkey Enter\n", 0, 0, 0},
                                           // Up on the level row lands on Exit: Enter leaves, Esc then opens
                                           // nothing and F10 ends. Down from Exit is the level row again.
                                           OptionsCase{"key Up\nkey Down\nkey Enter\n", 1, 0, 0},
                                           OptionsCase{"key F1\nkey F10\nkey Left\nkey Space\n", 1, 0, 0}),
                         test_rows::ByRowName());

TEST_F(Tavorin, OptionsExitLabelStaysUntilTheDialogCloses) {
    // The label is drawn in 138 over the bar (6); when the bar moves on, its
    // exclusive-or leaves the label in 138 ^ 6 until leaving draws it in 0.
    const std::string on_exit = (work_ / "exit.dump").string(), moved_on = (work_ / "moved.dump").string();
    const RunResult r =
        run(kTitleKey + menu_item(7) + "key Up\ndump " + on_exit + "\nkey Down\ndump " + moved_on + "\nkey Esc\n");
    EXPECT_EQ(r.status, 3);

    const RunResult exit_row = dump_file(on_exit);
    EXPECT_TRUE(box_holds_only(exit_row, 62, 72, 131, 82, {6, 138}));
    EXPECT_TRUE(box_has(exit_row, 62, 72, 131, 82, 138));
    EXPECT_FALSE(box_has(exit_row, 62, 36, 131, 46, 6));

    const RunResult level_row = dump_file(moved_on);
    EXPECT_TRUE(box_holds_only(level_row, 57, 72, 131, 82, {0, 138 ^ 6}));
    EXPECT_TRUE(box_has(level_row, 57, 72, 131, 82, 138 ^ 6));
    EXPECT_TRUE(box_holds_only(level_row, 62, 36, 131, 46, {6, 138 ^ 6}));  // the bar over ":0"

    EXPECT_TRUE(box_holds_only(r, 57, 72, 131, 82, {0}));
    EXPECT_FALSE(box_has(r, 57, 36, 131, 82, 6 ^ 138));
}

TEST_F(Tavorin, OptionsExitRowLeavesTheDialog) {
    // Enter on Exit leaves; the Esc after it opens the menu and the Up,
    // Enter there quit.
    const RunResult r = run(kTitleKey + menu_item(7) + "key Up\nkey Enter\nkey Esc\nkey Up\nkey Enter\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Tavorin, OptionsOnValuesReadFromAFile) {
    std::string file = startup_file();
    put_int16(file, 840, 32767);
    put_int16(file, 842, 7);
    put_int16(file, 846, -1);
    write_file("ODD.SEN", file);
    const RunResult r = run(kTitleKey + menu_item(1) + "key Enter\n" + menu_item(7) +
                            "key Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Esc\n" + menu_item(3) + kF10);
    EXPECT_EQ(r.status, 0);
    const std::string saved = read_file("ODD.SEN");
    EXPECT_EQ(int16_at(saved, 840), 0);
    EXPECT_EQ(int16_at(saved, 842), 0);
    EXPECT_EQ(int16_at(saved, 846), 0);
}

// ---------------------------------------------------------- description ----

struct DescriptionCase {
    const char* typing;  // script lines
    std::string stored;  // before the padding to 30
};

std::string row_name(const DescriptionCase& row) { return test_rows::name_from_text(row.typing); }
void PrintTo(const DescriptionCase& row, std::ostream* out) { *out << row_name(row); }
class Description : public TavorinRun, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(Description, EntryGivesThirtyCharacters) {
    const RunResult r = run(kTitleKey + menu_item(6) + GetParam().typing + save_as("DESC") + kF10);
    EXPECT_EQ(r.status, 0);
    std::string stored = GetParam().stored;
    stored.resize(30, ' ');
    const std::string file = read_file("DESC.SEN");
    ASSERT_EQ(file.size(), 1092u);
    EXPECT_EQ(file.substr(810, 30), stored);
}
INSTANTIATE_TEST_SUITE_P(
    Typing, Description,
    ::testing::Values(DescriptionCase{"key Enter\n", ""}, DescriptionCase{"key Esc\n", ""},
                      DescriptionCase{"text abc\nkey Backspace\nkey Enter\n", "ab"},
                      DescriptionCase{"key Backspace\ntext x\nkey Esc\n", "x"},
                      DescriptionCase{"text 0123456789abcdefghijABCDEFGHIJxyz\nkey Enter\n",
                                      "0123456789abcdefghijABCDEFGHIJ"},
                      DescriptionCase{"text 0123456789abcdefghijABCDEFGHIJ\nkey Backspace\ntext !\nkey Enter\n",
                                      "0123456789abcdefghijABCDEFGHI!"},
                      DescriptionCase{"key Left\nkey F1\ntext a~b\nkey Enter\n", "a~b"},
                      // Codes 32..128 are typed; 31 and 129 are not.
                      DescriptionCase{"code 31\ncode 128\ncode 129\ntext a\nkey Enter\n",
                                      "\x80"
                                      "a"}),
    test_rows::ByRowName());

TEST_F(Tavorin, DescriptionCursorPulseClimbsToSixtyThreeThenGoesOnFromTen) {
    // Register 255 steps one red level per look at the keyboard. Dumps the
    // same few looks apart show the climb and where each wrap lands.
    std::string script = kTitleKey + menu_item(6);
    constexpr int kDumps = 90;
    std::vector<std::string> dumps;
    for (int i = 0; i < kDumps; ++i) {
        dumps.push_back((work_ / ("pulse" + std::to_string(i) + ".dump")).string());
        script += "wait 1\ndump " + dumps.back() + "\n";
    }
    const RunResult r = run(script + "key Enter\n");
    EXPECT_EQ(r.status, 3);
    std::vector<int> reds;
    for (const std::string& dump : dumps) reds.push_back(dump_file(dump).reg(255)[0]);
    const int step = reds[2] - reds[1];
    ASSERT_GT(step, 0);
    int wraps = 0;
    for (std::size_t i = 2; i < reds.size(); ++i) {
        if (reds[i] > reds[i - 1]) {
            EXPECT_EQ(reds[i] - reds[i - 1], step) << "dump " << i;
            continue;
        }
        ++wraps;
        EXPECT_EQ(reds[i], reds[i - 1] + step - 54) << "63 is followed by 10, at dump " << i;
    }
    EXPECT_GE(wraps, 2);
}

TEST_F(Tavorin, DescriptionFieldIsSunkenWhileTyping) {
    // Grey 204 with light (203) top and right edges, dark (205) left and
    // bottom ones; typed text in 22, the cursor in the pulse colour 255.
    const std::string typing = (work_ / "typing.dump").string();
    const RunResult r = run(kTitleKey + menu_item(6) + "text ab\ndump " + typing + "\nkey Enter\n");
    EXPECT_EQ(r.status, 3);
    const RunResult field = dump_file(typing);
    expect_edges(field, {{69, 9, 271, 9, 203}, {271, 9, 271, 20, 203}, {69, 10, 69, 20, 205}, {69, 20, 270, 20, 205}});
    EXPECT_TRUE(box_holds_only(field, 70, 10, 270, 19, {204, 22, 255}));
    EXPECT_TRUE(box_has(field, 75, 10, 86, 19, 22));
    EXPECT_TRUE(box_has(field, 87, 10, 100, 19, 255));  // after "ab": 75 + 6 + 6
    EXPECT_FALSE(box_has(field, 70, 10, 86, 19, 255));
    EXPECT_TRUE(box_has(field, 0, 189, 319, 199, 30));
}

TEST_F(Tavorin, DescriptionFieldEndsBlackExceptTheText) {
    const RunResult r = run(kTitleKey + menu_item(6) + "text Hi there\nkey Enter\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(box_holds_only(r, 69, 9, 271, 20, {0, 79}));
    EXPECT_TRUE(box_has(r, 70, 10, 120, 19, 79));
    EXPECT_TRUE(box_has(r, 0, 189, 319, 199, 30));  // the help line is back
}

// ----------------------------------------------------------- name entry ----

TEST_F(Tavorin, NameEntryPanelAndFieldEdges) {
    // Panel: light (203) top and right, dark (205) left and bottom; the
    // input field the other way round. The margin of the saved rectangle
    // keeps the screen under it.
    const std::string typing = (work_ / "typing.dump").string();
    const RunResult r = run(kTitleKey + menu_item(4) + "wait 50\ntext AB\ndump " + typing + "\nkey Enter\n" + kF10);
    EXPECT_EQ(r.status, 0);
    const RunResult panel = dump_file(typing);
    expect_edges(panel, {{41, 95, 250, 95, 203},
                         {250, 95, 250, 139, 203},
                         {40, 95, 40, 140, 205},
                         {40, 140, 250, 140, 205},
                         {96, 110, 190, 110, 205},
                         {190, 110, 190, 119, 205},
                         {95, 110, 95, 120, 203},
                         {95, 120, 190, 120, 203},
                         {35, 95, 39, 140, 0},
                         {251, 95, 252, 140, 0}});
    EXPECT_TRUE(box_has(panel, 116, 111, 127, 119, 207));  // "AB"
    EXPECT_TRUE(box_has(panel, 127, 111, 133, 119, 255));  // the cursor after it
    EXPECT_TRUE(box_has(panel, 55, 100, 250, 108, 202));
    EXPECT_TRUE(box_has(panel, 50, 121, 250, 129, 202));
    EXPECT_TRUE(has_file("AB.SEN"));
}

TEST_F(Tavorin, NoNameTypedSavesNothing) {
    // Save As with Enter at once, then Save, which asks again.
    const RunResult r = run(kTitleKey + save_as("") + menu_item(3) + type_name("") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(files_ending(".sen").empty());
}

TEST_F(Tavorin, OverwritePromptDeclinedKeepsTheFile) {
    const std::string old = odd_scenario(1200);
    write_file("TAKEN.SEN", old);
    const RunResult r = run(kTitleKey + save_as("TAKEN") + "key n\n" + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.log_contains("tone 1000"));
    EXPECT_EQ(read_file("TAKEN.SEN"), old);
}

TEST_F(Tavorin, OverwritePromptAcceptedWritesAFreshFile) {
    write_file("TAKEN.SEN", odd_scenario(1200));
    const RunResult r = run(kTitleKey + save_as("TAKEN") + "key y\n" + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("TAKEN.SEN"), startup_file());  // 1092 bytes: the old tail is gone
}

TEST_F(Tavorin, TypedUntitledNeitherWritesNorDeletes) {
    const std::string old = odd_scenario(1092);
    write_file("Untitled.sen", old);
    // No overwrite prompt either: F10 reaches the pit editor.
    const RunResult r = run(kTitleKey + save_as("Untitled") + kF10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("Untitled.sen"), old);
}

}  // namespace
}  // namespace tavorin_test
