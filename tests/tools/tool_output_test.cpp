// Writing outputs: whole or not at all, and never over an existing file
// without --force, for every command that writes one.
#include <filesystem>
#include <sys/stat.h>

#include "formats/scenario.h"
#include "support/support_files.h"
#include "tests/tools/tool_test_util.h"

namespace {

using tool_test::as_bytes;
using tool_test::ToolFolder;

class OutputTest : public ToolFolder {};

// The length 7 is spelled out because the data holds a NUL: std::string("abc\0def") alone would
// stop at "abc", and a writer that cut its output there would go unnoticed.
TEST_F(OutputTest, WritesANewFileWholeAndLeavesNoTemporaryFile) {
    std::string error;
    ASSERT_TRUE(tools::write_output(path("out.bin"), std::string("abc\0def", 7), false, error)) << error;
    EXPECT_EQ(read("out.bin"), std::string("abc\0def", 7));
    // One entry means out.bin stands alone in the folder; a temporary left beside it would make
    // two.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputTest, RefusesAnExistingFileUnlessForced) {
    write("out.bin", std::string("old"));
    std::string error;
    // A refusal is a false return with the reason in `error`. The content and the number of
    // entries are checked as well, since a refusal must leave the folder as it was.
    EXPECT_FALSE(tools::write_output(path("out.bin"), std::string("new"), false, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(read("out.bin"), "old");
    EXPECT_EQ(entries(), 1u);

    ASSERT_TRUE(tools::write_output(path("out.bin"), std::string("new"), true, error)) << error;
    EXPECT_EQ(read("out.bin"), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputTest, ForcedReplacementKeepsTheFilesPermissions) {
    write("out.bin", std::string("old"));
    // 0640 differs from what a new file gets under the common umask 022 (0666 less 022 is 0644),
    // so a replacement that did not carry the old mode over would show there.
    ASSERT_EQ(::chmod(path("out.bin").c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(tools::write_output(path("out.bin"), std::string("new"), true, error)) << error;
    struct stat info;
    ASSERT_EQ(::stat(path("out.bin").c_str(), &info), 0);
    // st_mode also holds the file type: a regular file with these permissions reads 0100640, and
    // the mask leaves 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// As root, "-o /dev/null --force" would otherwise replace the system's.
TEST_F(OutputTest, ForceReplacesRegularFilesOnly) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", path("null"));
    for (const char* name : {"fifo", "null"}) {
        std::string error;
        EXPECT_FALSE(tools::write_output(path(name), std::string("new"), true, error)) << name;
        EXPECT_NE(error.find("regular files only"), std::string::npos) << error;
    }
    // is_symlink looks at the name itself, so a link swapped for a regular file would be caught
    // here.
    EXPECT_TRUE(std::filesystem::is_fifo(path("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(path("null")));
    EXPECT_EQ(entries(), 2u) << "no temporary file left";
}

TEST_F(OutputTest, AnEmptyInputReadsAsNoBytes) {
    write("empty.sen", std::string());
    std::string error;
    const auto bytes = tools::read_file(path("empty.sen"), tools::kScenarioInput, error);
    // A failed read gives nothing, an empty file gives a value with no bytes in it. The two must
    // stay apart, or an empty input would be reported as unreadable.
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(bytes->empty());
    EXPECT_EQ(sen({"check", "@empty.sen"}).code, 1) << "an empty file is no scenario";
}

TEST_F(OutputTest, AFolderThatIsNotThereIsAnErrorNamingTheFile) {
    write("in.pal", support::drevin_palette_file());
    auto result = pal({"export", "@in.pal", "--to", "gpl", "-o", "@missing/out.gpl"});
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.err.find("missing/out.gpl"), std::string::npos) << result.err;
}

// Every writing command, run once onto a file that is already there.
TEST_F(OutputTest, EveryWritingCommandLeavesAnExistingOutputAloneWithoutForce) {
    write("in.pal", support::drevin_palette_file());
    write("in.fnt", support::drevin_font_file());
    // The text and hex inputs are made by the tool itself from the binary ones, so the from-text
    // and import cases below start from files those commands accept. The ASSERTs end the test here
    // if one of them cannot be made.
    auto scenario = formats::encode_scenario({});
    write("in.sen", as_bytes(std::string(reinterpret_cast<const char*>(scenario.data()), scenario.size())));
    ASSERT_EQ(sen({"to-text", "@in.sen", "-o", "@sen.txt"}).code, 0);
    ASSERT_EQ(fnt({"to-text", "@in.fnt", "-o", "@fnt.txt"}).code, 0);
    ASSERT_EQ(pal({"export", "@in.pal", "--to", "hex", "-o", "@pal.hex"}).code, 0);

    struct Case {
        // The groups are called directly, not through sen, pal and fnt, so the loop turns "@name"
        // into a path in the test's folder by hand.
        int (*group)(std::span<const std::string>, std::ostream&, std::ostream&);
        std::vector<std::string> words;  // the output goes last, after "-o"
    };
    const std::vector<Case> cases = {
        {tools::run_sen, {"to-text", "@in.sen"}},
        {tools::run_sen, {"from-text", "@sen.txt"}},
        {tools::run_sen, {"render", "@in.sen"}},
        {tools::run_pal, {"export", "@in.pal", "--to", "act"}},
        {tools::run_pal, {"export", "@in.pal", "--to", "png"}},
        {tools::run_pal, {"import", "@pal.hex"}},
        {tools::run_fnt, {"to-text", "@in.fnt"}},
        {tools::run_fnt, {"from-text", "@fnt.txt"}},
        {tools::run_fnt, {"render", "@in.fnt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        // Written anew in each round, because the forced run at the end of the round before has
        // left its own output under this name.
        write("taken", std::string("keep me"));
        std::vector<std::string> words;
        for (const std::string& w : c.words) words.push_back(w.starts_with("@") ? path(w.substr(1)) : w);
        words.push_back("-o");
        words.push_back(path("taken"));
        std::ostringstream out, err;
        EXPECT_NE(c.group(words, out, err), 0);
        EXPECT_EQ(read("taken"), "keep me");
        EXPECT_NE(err.str().find("already exists"), std::string::npos) << err.str();

        // The same words with only --force added must now succeed, which shows that the existing
        // file was what stopped the first run, and not a bad input.
        words.push_back("--force");
        std::ostringstream out2, err2;
        EXPECT_EQ(c.group(words, out2, err2), 0) << err2.str();
        EXPECT_NE(read("taken"), "keep me");
    }
}

TEST(ArgumentsTest, OptionsValuesAndMistakes) {
    std::vector<std::string> words = {"a.sen", "-o", "out.png", "--force", "b"};
    auto args = tools::parse_arguments(words, {"-o"}, {"--force"});
    EXPECT_TRUE(args.error.empty());
    // "out.png" goes to -o and is not positional, while --force takes no value and so leaves "b"
    // after it alone.
    EXPECT_EQ(args.positional, (std::vector<std::string>{"a.sen", "b"}));
    EXPECT_EQ(args.value("-o"), "out.png");
    EXPECT_TRUE(args.has("--force"));

    std::vector<std::string> no_value = {"a.sen", "-o"};
    EXPECT_EQ(tools::parse_arguments(no_value, {"-o"}, {}).error, "-o needs a value");
    std::vector<std::string> unknown = {"--frobnicate"};
    EXPECT_EQ(tools::parse_arguments(unknown, {"-o"}, {}).error, "unknown option --frobnicate");
}

TEST_F(OutputTest, HelpOnEveryCommandAndUsageErrors) {
    for (auto group : {tools::run_sen, tools::run_pal, tools::run_fnt}) {
        std::vector<std::string> help = {"--help"};
        std::ostringstream out, err;
        EXPECT_EQ(group(help, out, err), 0);
        EXPECT_NE(out.str().find("usage: drevin"), std::string::npos);
    }
    for (const char* command : {"show", "to-text", "from-text", "render", "check"})
        EXPECT_EQ(sen({command, "--help"}).code, 0) << command;
    for (const char* command : {"show", "check", "export", "import", "diff"})
        EXPECT_EQ(pal({command, "--help"}).code, 0) << command;
    for (const char* command : {"render", "to-text", "from-text"})
        EXPECT_EQ(fnt({command, "--help"}).code, 0) << command;

    // Mistakes in the words are held to kExitTrouble exactly, where the refused outputs above are
    // held only to a status other than 0.
    EXPECT_EQ(sen({"frobnicate"}).code, tools::kExitTrouble);
    EXPECT_EQ(sen({"render", "@a.sen"}).code, tools::kExitTrouble);              // no -o
    EXPECT_EQ(pal({"export", "@a.pal", "-o", "@x"}).code, tools::kExitTrouble);  // no --to
}

}  // namespace
