// What a user of any command line tool relies on in drevin: --version, exit
// codes and messages on the standard error, "-" for the standard streams,
// --json, batches in one run, the wrong kind of file refused, and the level
// text's comments and warnings.
#include <cstdio>
#include <sys/wait.h>

#include "formats/code_page_437.h"
#include "formats/default_palette.h"
#include "formats/image_file.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "support/support_files.h"
#include "tests/tools/tool_test_util.h"
#include "tools/json.h"
#include "tools/png_image.h"
#include "tools/sen_text.h"

namespace {

using tool_test::as_bytes;
using tool_test::ToolFolder;
using tools::Bytes;

// Runs drevin the way a user would and checks exit codes, streams, JSON, batches, refusals and
// warnings. Some tests start the built program in a shell, which real pipes and redirections need;
// the others call the command functions directly and read their string streams. Both work in a
// scratch folder that starts with one scenario, one palette and one font. The scenario made here
// has side walls in columns 0 and 11, a floor in row 22 and a single block, and it draws no
// warnings when read back from its text, so a warning in a test comes from that test's own edit.
Bytes scenario_file() {
    formats::Scenario scenario;
    for (int row = 0; row <= 22; ++row) scenario.grid[row][0] = scenario.grid[row][11] = 1;
    for (int column = 0; column <= 11; ++column) scenario.grid[22][column] = 1;
    scenario.header.description = formats::fixed_text<30>("Habits");
    scenario.header.palette_name = formats::fixed_text<20>("drevin.pal");
    scenario.grid[5][3] = 3;
    auto bytes = formats::encode_scenario(scenario);
    return Bytes(bytes.begin(), bytes.end());
}

// The scratch folder plus three good input files, one of each kind. The refusal test counts on
// exactly these three entries, so another file written here would break it.
class HabitsTest : public ToolFolder {
protected:
    using Result = tool_test::Result;

    void SetUp() override {
        ToolFolder::SetUp();
        write("L.sen", scenario_file());
        write("DREVIN.PAL", support::drevin_palette_file());
        write("DREVIN.FNT", support::drevin_font_file());
    }

    // The built drevin in a shell in the folder: status and standard output;
    // the standard error goes to the file "err".
    Result shell(const std::string& command) const {
        // Without the build folder the result comes back untouched and nothing is run, which is
        // why tests using this begin with NEEDS_BUILT_DREVIN.
        const char* build = std::getenv("DREVIN_BUILD_DIR");
        Result result;
        if (!build) return result;
        // The built tools go first on PATH, so a plain "drevin" in a test is the one just built
        // and not an installed one.
        std::string line = "cd '" + dir_.string() + "' && export PATH='" + std::string(build) +
                           "/tools':\"$PATH\" && (" + command + ") 2>err";
        FILE* pipe = ::popen(line.c_str(), "r");
        char block[4096];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) result.out.append(block, n);
        // The pipe is read to its end before this wait; a program with much output would otherwise
        // block on a full pipe and never exit. The error file is read after it, when the shell has
        // finished writing.
        result.code = WEXITSTATUS(::pclose(pipe));
        result.err = read("err");
        return result;
    }
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and the test would carry on.
#define NEEDS_BUILT_DREVIN() \
    if (!std::getenv("DREVIN_BUILD_DIR")) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)"

TEST_F(HabitsTest, VersionExitCodesAndMessagesOnTheStandardError) {
    NEEDS_BUILT_DREVIN();
    auto version = shell("drevin --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("drevin ")) << version.out;

    struct Case {
        std::string command;
        int code;
        std::string in_err;
    };
    // Status 2 is for a command line that makes no sense, status 1 for a sensible one whose file
    // or folder fails. In both the standard output stays empty, so a script never takes a message
    // for data.
    const std::vector<Case> cases = {
        {"drevin frobnicate", 2, "unknown command \"frobnicate\""},
        {"drevin sen render L.sen", 2, "sen render takes"},
        {"drevin sen show none.sen", 1, "none.sen: cannot read"},
        {"drevin pal show L.sen", 1, "L.sen: not a palette file: it is a scenario file"},
        // A file where init's folder belongs: the message goes to the error stream.
        {"touch blocker && drevin init blocker", 1, "cannot create the folder blocker"},
        {"drevin init --frobnicate", 2, "init takes no option --frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto result = shell(c.command);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.in_err), std::string::npos) << result.err;
    }
    EXPECT_NE(shell("drevin --help").out.find("code page 437"), std::string::npos);
}

TEST_F(HabitsTest, DashIsTheStandardInputAndOutput) {
    NEEDS_BUILT_DREVIN();
    auto shown = shell("drevin sen show - < L.sen");
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(shown.out.starts_with("standard input: scenario, 1092 bytes\n")) << shown.out;

    // A pipe through to-text and from-text gives back the same bytes.
    auto piped = shell("drevin sen to-text - < L.sen | drevin sen from-text - -o - > back.sen");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(read("back.sen"), read("L.sen"));

    // Equal files also show that no message slips into the image when it goes to the standard
    // output.
    auto rendered = shell("drevin sen render L.sen -o - > a.png && drevin sen render L.sen -o b.png");
    EXPECT_EQ(rendered.code, 0) << rendered.err;
    EXPECT_EQ(read("a.png"), read("b.png"));

    // The palette comes back exactly although hex colours have 8 bits a channel and the game's
    // have 6: widening and then narrowing must lose nothing.
    auto exported = shell("drevin pal export DREVIN.PAL --to hex -o - | drevin pal import - -o - > back.pal");
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(read("back.pal"), read("DREVIN.PAL"));

    auto font = shell("drevin fnt to-text - < DREVIN.FNT");
    EXPECT_EQ(font.code, 0) << font.err;
    EXPECT_TRUE(font.out.starts_with("drevin font text 1\n"));
}

// /dev/full takes no byte, as root too: "-o -" there fails with status 1.
TEST_F(HabitsTest, AFailedWriteToTheStandardOutputIsAnError) {
    NEEDS_BUILT_DREVIN();
    // The text and GPL files are made first, as the from-text and import commands below need valid
    // input. With bad input they would fail before they wrote anything, with the same status 1 but
    // for another reason.
    ASSERT_EQ(shell("drevin sen to-text L.sen -o L.txt && drevin fnt to-text DREVIN.FNT -o F.txt && "
                    "drevin pal export DREVIN.PAL --to gpl -o P.gpl")
                  .code,
              0);
    for (const char* command : {"drevin sen to-text L.sen -o -", "drevin sen from-text L.txt -o -",
                                "drevin sen render L.sen -o -", "drevin pal export DREVIN.PAL --to gpl -o -",
                                "drevin pal import P.gpl -o -", "drevin fnt render DREVIN.FNT -o -",
                                "drevin fnt to-text DREVIN.FNT -o -", "drevin fnt from-text F.txt -o -"}) {
        SCOPED_TRACE(command);
        // This redirection ends up inside the parentheses that shell adds, so only the standard
        // output goes to the full device and the message can still be read from "err".
        const auto result = shell(std::string(command) + " > /dev/full");
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find("cannot write the standard output"), std::string::npos) << result.err;
    }
}

TEST(CodePage, TheUpperHalfIsThePcsCharacters) {
    EXPECT_EQ(formats::code_page_437(0x41), U'A');
    EXPECT_EQ(formats::code_page_437(0x80), U'Ç');
    EXPECT_EQ(formats::code_page_437(0x82), U'é');
    EXPECT_EQ(formats::code_page_437(0xB0), U'░');
    EXPECT_EQ(formats::code_page_437(0xE1), U'ß');
    EXPECT_EQ(formats::code_page_437(0xFF), U'\u00A0');
    // Every byte from 32 to 255 except 127 must come back from its character, which also means
    // that no two of them may share one.
    for (int byte = 32; byte < 256; ++byte) {
        if (byte == 127) continue;
        const auto u = static_cast<uint8_t>(byte);
        EXPECT_EQ(formats::code_page_437_byte(formats::code_page_437(u)), u) << byte;
    }
    EXPECT_EQ(formats::code_page_437_byte(U'\u20AC'), std::nullopt);  // no euro sign
    EXPECT_EQ(formats::code_page_437_byte(U'\n'), std::nullopt);
    EXPECT_EQ(tools::json_game_text(std::string("a\"\\\x01\x82", 5)), "\"a\\\"\\\\\\u0001\\u00e9\"");
    EXPECT_EQ(tools::json_name("d\xc3\xa9j\xc3\xa0.sen"), "\"d\xc3\xa9j\xc3\xa0.sen\"");
}

TEST_F(HabitsTest, JsonOnEveryShowAndCheck) {
    Bytes odd = scenario_file();
    // Changes the sound field in the encoded bytes, at the offset that the finding must report.
    formats::put_int16(odd, 846, 5);  // sound 5
    write("odd.sen", odd);
    formats::PaletteTable table = formats::default_palette_table();
    // One entry differs from the default palette, so the diff has one known line. Its 6-bit values
    // 1, 2, 3 are shown in hex as 04, 08, 0c, four times as large.
    table[7] = {1, 2, 3};
    write("B.PAL", formats::encode_palette_file(table));

    struct Case {
        std::vector<std::string> words;
        int code;
        std::vector<std::string> parts;
    };
    // A file of the wrong kind gets a finding at offset 0, while one that cannot be read gets an
    // "error" in place of findings. One bad file among good ones is enough for status 1, and so is
    // a difference found by diff.
    const std::vector<Case> cases = {
        {{"pal", "show", "@B.PAL", "--json"},
         0,
         {"\"entries\": [\n", "{\"entry\": 7, \"rgb\": [1, 2, 3], \"hex\": \"#04080c\"}"}},
        {{"pal", "check", "@DREVIN.PAL", "@L.sen", "@none.pal", "--json"},
         1,
         {"\"ok\": true, \"findings\": []}",
          "\"ok\": false, \"findings\": [{\"offset\": 0, \"message\": \"not a "
          "palette file: it is a scenario file\"}]}",
          "\"ok\": false, \"error\": \"cannot read: "}},
        {{"pal", "diff", "@DREVIN.PAL", "@B.PAL", "--json"},
         1,
         {"\"same\": false", "{\"entry\": 7, \"a\": [", "\"b\": [1, 2, 3]}"}},
        {{"sen", "check", "@L.sen", "@odd.sen", "--json"},
         1,
         {"\"ok\": true", "{\"offset\": 846, \"message\": \"sound is 5, expected 0..1\"}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1]);
        // The first word picks the function and is dropped, since run_pal and run_sen take the
        // words after the group name. A leading @ stands for a file in the scratch folder.
        std::vector<std::string> words(c.words.begin() + 1, c.words.end());
        for (std::string& word : words)
            if (word.starts_with("@")) word = path(word.substr(1));
        std::ostringstream out, err;
        int code = (c.words[0] == "pal" ? tools::run_pal : tools::run_sen)(words, out, err);
        EXPECT_EQ(code, c.code) << err.str();
        for (const std::string& part : c.parts)
            EXPECT_NE(out.str().find(part), std::string::npos) << part << "\n" << out.str();
        // One JSON value: the brackets balance and it ends with a line end.
        std::string text = out.str();
        // Equal totals catch a list or object left open when a command handles several files; they
        // do not prove the nesting.
        EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}'));
        EXPECT_EQ(std::count(text.begin(), text.end(), '['), std::count(text.begin(), text.end(), ']'));
        EXPECT_TRUE(text.ends_with("}\n") || text.ends_with("]\n"));
    }
}

TEST_F(HabitsTest, BatchRenderAndToTextInOneRun) {
    // A second scenario under another name. The tests below look for its outputs by file name, not
    // by what they hold.
    Bytes other = scenario_file();
    other[811] = std::byte{'X'};
    write("M.sen", other);
    ASSERT_EQ(sen({"render", "@L.sen", "-o", "@L1.png"}).code, 0);

    // With -d the output takes the input's name with a new ending, inside a folder the test has
    // not made. L.png must match the single render above, so a batch draws just as a single run
    // does.
    auto batch = sen({"render", "@L.sen", "@M.sen", "-d", "@out"});
    ASSERT_EQ(batch.code, 0) << batch.err;
    EXPECT_EQ(read("out/L.png"), read("L1.png"));
    EXPECT_TRUE(exists("out/M.png"));
    EXPECT_NE(batch.err.find("wrote " + path("out/M.png") + " (132 x 154)\n"), std::string::npos) << batch.err;
    EXPECT_EQ(batch.out, "");

    // One bad file is reported and the others are still done.
    write("bad.sen", support::drevin_palette_file());
    // The bad and the missing file stand before good ones on purpose: M.sen comes last and must
    // still be converted. The status reports the failure even though two files were written.
    auto mixed = sen({"to-text", "@bad.sen", "@L.sen", "@none.sen", "@M.sen", "-d", "@text"});
    EXPECT_EQ(mixed.code, tools::kExitBadFile);
    EXPECT_NE(mixed.err.find("bad.sen: not a scenario file: it is a palette file"), std::string::npos) << mixed.err;
    EXPECT_NE(mixed.err.find("none.sen: cannot read"), std::string::npos);
    // Without -o the text goes to the standard output, and it must be the same text that the batch
    // puts in the file.
    EXPECT_EQ(read("text/L.txt"), sen({"to-text", "@L.sen"}).out);
    EXPECT_TRUE(exists("text/M.txt"));
    EXPECT_FALSE(exists("text/bad.txt"));

    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    write("sub/L.sen", scenario_file());
    // These are refused for the command line as a whole. L.sen and sub/L.sen have the same name
    // without their folders, so under -d the second would overwrite the first.
    const std::vector<Case> usage_errors = {
        {{"render", "@L.sen", "@M.sen", "-o", "@x.png"}, "2 files need -d OUTDIR"},
        {{"render", "@L.sen", "-o", "@x.png", "-d", "@out"}, "not both"},
        {{"render", "@L.sen", "@sub/L.sen", "-d", "@dup"}, "would both be written to " + path("dup/L.png")},
        {{"to-text", "-", "-d", "@out"}, "the standard input has no name"},
    };
    for (const Case& c : usage_errors) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> words = c.words;
        for (std::string& word : words)
            if (word.starts_with("@")) word = path(word.substr(1));
        std::ostringstream out, err;
        EXPECT_EQ(tools::run_sen(words, out, err), tools::kExitTrouble);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // The clash was found before any work began: not even the output folder was made.
    EXPECT_FALSE(exists("dup"));
}

TEST_F(HabitsTest, WrongKindsOfFilesAreRefused) {
    // The three groups have the same signature, so a plain function pointer lets one loop drive
    // them all. The words leave out the group name.
    struct Case {
        int (*group)(std::span<const std::string>, std::ostream&, std::ostream&);
        std::vector<std::string> words;
        std::string message;
    };
    const std::vector<Case> cases = {
        {tools::run_fnt, {"render", "@DREVIN.PAL", "-o", "@f.png"}, "not a font file: it is a palette file"},
        {tools::run_fnt, {"to-text", "@L.sen"}, "not a font file: it is a scenario file"},
        {tools::run_sen,
         {"render", "@L.sen", "--palette", "@DREVIN.FNT", "-o", "@s.png"},
         "--palette " + path("DREVIN.FNT") + ": not a palette file: it is a font file"},
        {tools::run_sen, {"show", "@DREVIN.PAL"}, "not a scenario file: it is a palette file"},
        {tools::run_pal,
         {"export", "@DREVIN.FNT", "--to", "gpl", "-o", "@p.gpl"},
         "not a palette file: it is a font file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> words = c.words;
        for (std::string& word : words)
            if (word.starts_with("@")) word = path(word.substr(1));
        std::ostringstream out, err;
        EXPECT_EQ(c.group(words, out, err), tools::kExitBadFile);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // Counted inside the loop, so a stray output is pinned to the case that made it.
        EXPECT_EQ(entries(), 3u);  // nothing written
    }
}

TEST_F(HabitsTest, ShowSaysWhenAScenarioIsTooLongOrTooShort) {
    Bytes file = scenario_file();
    // Six bytes over the 1092 of a scenario. Show still succeeds, as the extra bytes do not keep
    // it from reading the rest.
    file.resize(1098, std::byte{7});
    write("long.sen", file);
    auto long_one = sen({"show", "@long.sen"});
    EXPECT_EQ(long_one.code, 0);
    EXPECT_NE(long_one.out.find("1098 bytes (too long: a scenario file has 1092"), std::string::npos) << long_one.out;
    EXPECT_EQ(long_one.out.find("missing"), std::string::npos);
    // This takes off the six extra bytes and 92 of the scenario's own, so now the missing part
    // must be mentioned.
    file.resize(1000);
    write("short.sen", file);
    EXPECT_NE(sen({"show", "@short.sen"}).out.find("1000 bytes (too short: a scenario file has 1092; the missing"),
              std::string::npos);
}

TEST_F(HabitsTest, LevelTextCommentsTrailingBlanksAndWarnings) {
    // The lines are copied into strings because split_lines hands out views, and the edits below
    // need text of their own. This list stays unchanged as the starting point for each case.
    const std::string text = tools::scenario_to_text(scenario_file());
    std::vector<std::string> lines;
    for (std::string_view line : tools::split_lines(text)) lines.emplace_back(line);
    ASSERT_EQ(lines[7], "pit");  // the pit's rows are lines 9..35
    auto joined = [](const std::vector<std::string>& parts) {
        std::string out;
        for (const std::string& part : parts) out += part + "\n";
        return out;
    };

    // Comments of both kinds and blanks at line ends change nothing.
    std::vector<std::string> commented = lines;
    for (std::string& line : commented) line += " \t ";
    // The comments go in after the first line and after the second original one. The second
    // position is 3 and not 2 because the first insertion has already moved everything down by
    // one.
    commented.insert(commented.begin() + 1, "# made by hand");
    commented.insert(commented.begin() + 3, "; and checked");
    std::string error;
    std::vector<std::string> warnings;
    auto bytes = tools::scenario_from_text(joined(commented), error, &warnings);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(*bytes, scenario_file());
    EXPECT_TRUE(warnings.empty());

    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"a visible cell that is neither empty nor a block", [](auto& l) { l[8 + 7][4] = '5'; },
         "line 16: warning: row 7 column 4 holds 5, neither empty (0) nor a block (3)"},
        {"ten blocks in a row", [](auto& l) { l[8 + 12] = "|##########|..."; },
         "line 21: warning: row 12 holds 10 blocks; the editor makes at most 9 a row"},
        {"a level outside 0..9", [](auto& l) { l[2] = "level 12"; }, "line 3: warning: level 12 is outside 0..9"},
        {"a description over 30 characters", [](auto& l) { l[1] = "description \"" + std::string(33, 'd') + "\""; },
         "line 2: warning: the description has 33 characters; only the first 30 are kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy and an empty warning list for each case, so that the single warning
        // expected can only come from this edit.
        std::vector<std::string> edited = lines;
        c.edit(edited);
        warnings.clear();
        auto accepted = tools::scenario_from_text(joined(edited), error, &warnings);
        // A warning is not an error: the text must still be accepted and give a file.
        ASSERT_TRUE(accepted) << error;
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].starts_with(c.warning)) << warnings[0];
    }

    // Through the command: the file is written and the warning names the text file.
    std::vector<std::string> level = lines;
    level[2] = "level -1";
    write("odd.txt", joined(level));
    auto converted = sen({"from-text", "@odd.txt", "-o", "@odd.sen"});
    EXPECT_EQ(converted.code, 0);
    EXPECT_NE(converted.err.find("drevin: " + path("odd.txt") + ": line 3: warning: level -1"), std::string::npos)
        << converted.err;
    EXPECT_EQ(read("odd.sen").size(), 1092u);
    EXPECT_NE(sen({"to-text", "--help"}).out.find("# a comment"), std::string::npos);
}

TEST_F(HabitsTest, ImportsPaintNetPalettesAndIndexedPngs) {
    // The lines end in CR LF and hold alpha, red, green, blue in hex. Red FF becomes 63, green 04
    // becomes 1 and blue 08 becomes 2, each divided by 4; the alpha of 80 does not darken the
    // second colour. Two colours are enough, with no need for a full 256.
    std::string paint_net = ";paint.net Palette File\r\n; Colors: 2\r\nFFFF0000\r\n80000408\r\n";
    write("p.txt", paint_net);
    auto imported = pal({"import", "@p.txt", "-o", "@p.pal"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("from paint.net (2 colours read)"), std::string::npos) << imported.err;
    auto table = formats::decode_palette_file(as_bytes(read("p.pal")));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0].red, 63);
    EXPECT_EQ((*table)[1].green, 1);
    EXPECT_EQ((*table)[1].blue, 2);

    // The swatch PNG of an export holds the palette's colours first.
    ASSERT_EQ(pal({"export", "@DREVIN.PAL", "--to", "png", "-o", "@swatches.png"}).code, 0);
    auto from_png = pal({"import", "@swatches.png", "-o", "@back.pal"});
    ASSERT_EQ(from_png.code, 0) << from_png.err;
    EXPECT_EQ(read("back.pal"), read("DREVIN.PAL"));

    // An indexed PNG of 256 colours: its palette is what counts.
    tools::IndexedImage picture(2, 2);
    for (int n = 0; n < 256; ++n)
        picture.palette.push_back({static_cast<uint8_t>(n), static_cast<uint8_t>(255 - n), 7});
    std::string error;
    write("full.png", tools::encode_png(picture, error));
    // --quiet does not silence what was lost: the note about rounding still comes, in two lines in
    // total and not one for each colour.
    auto full = pal({"import", "@full.png", "-o", "@full.pal", "--quiet"});
    ASSERT_EQ(full.code, 0) << full.err;
    // 256 colours of which every one needs rounding: said once.
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 2) << full.err;
    EXPECT_NE(full.err.find("145 colours were rounded to the game's 6 bits"), std::string::npos) << full.err;

    // A 1 x 1 true-colour PNG: no palette to take.
    write("rgb.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90\x77\x53\xde"
                                 "\0\0\0\x0cIDAT\x78\x9c\x63\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef"
                                 "\0\0\0\0IEND\xae\x42\x60\x82",
                                 69));
    // The PNG above is given with its length of 69 because it holds zero bytes, and a string made
    // from the bare literal would end at the first. Import must refuse it and leave no palette
    // file behind.
    auto rgb = pal({"import", "@rgb.png", "-o", "@rgb.pal"});
    EXPECT_EQ(rgb.code, tools::kExitBadFile);
    EXPECT_NE(rgb.err.find("a PNG without a palette"), std::string::npos) << rgb.err;
    EXPECT_FALSE(exists("rgb.pal"));
}

}  // namespace
