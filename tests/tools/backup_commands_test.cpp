// drevin backups and drevin restore on a game folder with backups.
#include "tools/backup_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "state/backup_store.h"
#include "state/private_files.h"
#include "tests/tools/tool_test_util.h"

namespace {

using tool_test::Result;

class BackupCommandsTest : public tool_test::ToolFolder {
protected:
    // The file holds each of the texts in turn, the old one kept each time.
    void save_versions(const std::string& name, const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            std::string error;
            ASSERT_TRUE(store().keep(path(""), name, error)) << error;
            write(name, text);
        }
    }
    state::BackupStore store() const { return state::BackupStore(root()); }
    std::string root() const {
        return path("") + "../" + std::filesystem::path(path("")).parent_path().filename().string() + "-backups";
    }
    void TearDown() override {
        std::filesystem::remove_all(root());
        ToolFolder::TearDown();
    }

    Result run(int (*command)(std::span<const std::string>, std::ostream&, std::ostream&),
               std::vector<std::string> words) {
        words.insert(words.begin(), {"--backups", root()});
        std::ostringstream out, err;
        Result result;
        result.code = command(words, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
};

TEST_F(BackupCommandsTest, RestoresEachVersionAndKeepsWhatTheFileHeld) {
    save_versions("T.SEN", {"first", "second", "third"});  // the first keep finds no file yet
    const auto before = store().versions(path(""), "T.SEN");
    ASSERT_EQ(before.size(), 2u);
    for (const auto& [version, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"1", "first"}, {"2", "second"}, {"3", "third"}}) {
        const Result result = run(tools::run_restore, {path("t.sen"), "--version", version});
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(read("T.SEN"), bytes) << version;
        EXPECT_EQ(result.err, "");
    }
    // Nothing was lost on the way and nothing kept twice: every text is a
    // version now, once.
    const auto after = store().versions(path(""), "T.SEN");
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(entries(), 1u);  // no temporary left in the game folder

    const Result listed = run(tools::run_backups, {path("T.SEN")});
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("  version 3  "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("5 bytes  (what a restore replaced)\n"), std::string::npos) << listed.out;
    const Result json = run(tools::run_backups, {"--json", path("T.SEN")});
    EXPECT_NE(json.out.find("{\"version\": 1, \"saved\": \""), std::string::npos) << json.out;
}

// Going back through the history one version at a time pushes none of it
// out: the restores keep only what the file held before the first of them.
TEST_F(BackupCommandsTest, RestoringBackThroughTheHistoryKeepsEveryVersion) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 41; ++i) texts.push_back("text " + std::to_string(i));
    save_versions("T.SEN", texts);  // versions 21..40 kept; the file holds text 41
    for (int number = 30; number >= 21; --number) {
        const Result result = run(tools::run_restore, {path("T.SEN"), "--version", std::to_string(number)});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(read("T.SEN"), "text " + std::to_string(number));
    }
    const auto versions = store().versions(path(""), "T.SEN");
    ASSERT_EQ(versions.size(), 21u);
    for (const state::BackupVersion& v : versions) {
        std::string error;
        const auto bytes = state::read_regular_file(v.path, 1024, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(tool_test::as_string(*bytes), "text " + std::to_string(v.number)) << v.number;
        EXPECT_EQ(v.before_restore, v.number == 41) << v.number;
    }
    EXPECT_EQ(versions.back().number, 21);
    // And back to where it began: that, too, is kept already.
    EXPECT_EQ(run(tools::run_restore, {path("T.SEN"), "--version", "41"}).code, 0);
    EXPECT_EQ(read("T.SEN"), "text 41");
    EXPECT_EQ(store().versions(path(""), "T.SEN").size(), 21u);
}

// Two files whose names differ only in case are two files: each has its own
// history, and a restore puts back only its own bytes.
TEST_F(BackupCommandsTest, CaseTwinsKeepTwoHistories) {
    save_versions("DREVIN.PAL", {"upper old", "upper new"});
    save_versions("drevin.pal", {"lower old", "lower new"});
    Result result = run(tools::run_restore, {path("drevin.pal")});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(read("drevin.pal"), "lower old");
    EXPECT_EQ(read("DREVIN.PAL"), "upper new");
    result = run(tools::run_restore, {path("DREVIN.PAL")});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(read("DREVIN.PAL"), "upper old");
    EXPECT_EQ(read("drevin.pal"), "lower old");
    // A third spelling could be either: it must say which.
    result = run(tools::run_restore, {path("Drevin.Pal")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("differ only in case"), std::string::npos) << result.err;

    const Result listed = run(tools::run_backups, {path("drevin.pal")});
    EXPECT_NE(listed.out.find("\ndrevin.pal\n"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("upper"), std::string::npos) << listed.out;
    const auto files = store().files(path(""));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "DREVIN.PAL");
    EXPECT_EQ(files[1].name, "drevin.pal");
}

// A downloaded game folder's name, or a file's, cannot drive the terminal
// through drevin backups and restore, and --json stays valid UTF-8.
TEST_F(BackupCommandsTest, CraftedFolderAndFileNamesPrintQuoted) {
    const std::string folder = "g\x1b[2J\nx\xff", name = "A\x1b]0;t\x07.SEN";
    std::filesystem::create_directory(path(folder));
    for (const char* text : {"one", "two"}) {
        write(folder + "/" + name, text);
        std::string error;
        ASSERT_TRUE(store().keep(path(folder), name, error)) << error;
    }
    write(folder + "/" + name, "three");
    const std::string file = path(folder + "/" + name);
    for (const Result& result : {run(tools::run_backups, {file}), run(tools::run_restore, {file}),
                                 run(tools::run_restore, {file, "--version", "9"})}) {
        for (const std::string& text : {result.out, result.err}) {
            EXPECT_EQ(text.find_first_of("\x1b\x07\xff"), std::string::npos) << text;
            EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 4) << text;  // a head line, the name, two versions
        }
        EXPECT_NE((result.out + result.err).find("g\\x1B[2J\\x0Ax\\xFF/A\\x1B]0;t\\x07.SEN"), std::string::npos)
            << result.out << result.err;
    }
    const Result json = run(tools::run_backups, {"--json", file});
    EXPECT_NE(json.out.find("g\\u001b[2J\\u000ax\\u00a0"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"name\": \"A\\u001b]0;t\\u0007.SEN\""), std::string::npos) << json.out;
}

TEST_F(BackupCommandsTest, BadWordsAndMissingBackupsSayWhyOnStandardError) {
    save_versions("T.SEN", {"first", "second"});
    struct Case {
        int (*command)(std::span<const std::string>, std::ostream&, std::ostream&);
        std::vector<std::string> words;
        int code;
        std::string says;
    };
    const std::vector<Case> cases = {
        {tools::run_restore, {}, 2, "restore takes one file"},
        {tools::run_restore, {path("T.SEN"), path("U.SEN")}, 2, "restore takes one file"},
        {tools::run_restore, {"-"}, 2, "not -"},
        {tools::run_restore, {path("T.SEN"), "--version", "0"}, 2, "--version needs a version number"},
        {tools::run_restore, {path("T.SEN"), "--version"}, 2, "--version needs a value"},
        {tools::run_restore, {path("T.SEN"), "--bogus"}, 2, "unknown option --bogus"},
        {tools::run_restore, {path("T.SEN"), "--version", "7"}, 1, "no version 7 (it has versions 1 to 1"},
        {tools::run_restore, {path("OTHER.SEN")}, 1, "no backups"},
        {tools::run_restore, {path("nowhere/T.SEN")}, 1, "no folder"},
        {tools::run_backups, {path("T.SEN"), path("U.SEN")}, 2, "at most one file"},
        {tools::run_backups, {path("nowhere/T.SEN")}, 1, "no folder"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.command, c.words);
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("drevin: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    EXPECT_EQ(read("T.SEN"), "second");
}

}  // namespace
