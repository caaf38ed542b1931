// The session journal: a replayable script whose comment lines say what the
// session was, the newest 20 kept, and `drevin sessions` listing them.
#include "state/session_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runner/script.h"
#include "tools/backup_commands.h"

namespace {

namespace fs = std::filesystem;

class SessionJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "journal-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        if (const char* old = std::getenv("XDG_STATE_HOME")) old_state_ = old;
        ::setenv("XDG_STATE_HOME", scratch_.c_str(), 1);
    }
    void TearDown() override {
        if (old_state_) {
            ::setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        fs::remove_all(scratch_);
    }

    std::string sessions() const { return (scratch_ / "drevin" / "sessions").string(); }

    std::unique_ptr<state::SessionJournal> start(const std::string& program, const std::string& folder) {
        std::string error;
        auto journal = state::SessionJournal::start(sessions(), program, folder, error);
        EXPECT_TRUE(journal) << error;
        return journal;
    }

    fs::path scratch_;
    std::optional<std::string> old_state_;
};

// A folder name with a line break cannot put a step of its own into the
// script: the replay runs exactly the session's steps.
TEST_F(SessionJournalTest, ReplaysOnlyTheStepsAndSaysWhatTheSessionWas) {
    const std::string folder = "/games/odd\nkey F10\\n";
    {
        auto journal = start("tavorin", folder);
        journal->write("key a");
        journal->write("wait 100");
        journal->finish(83'440, 1);
    }
    const auto listed = state::list_sessions(sessions());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].program, "tavorin");
    EXPECT_EQ(listed[0].folder, folder);
    EXPECT_FALSE(listed[0].started.empty());
    ASSERT_TRUE(listed[0].length_s);
    EXPECT_NEAR(*listed[0].length_s, 83.4, 0.01);
    EXPECT_EQ(listed[0].status, 1);
    const pc::runner::Script script = pc::runner::load_script(listed[0].path);
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].kind, pc::runner::ScriptStep::Kind::Key);
    EXPECT_EQ(script.steps[1].kind, pc::runner::ScriptStep::Kind::Wait);
    EXPECT_EQ(fs::status(listed[0].path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SessionJournalTest, KeepsTheNewestTwentyThatEndedAndTellsACutOffSession) {
    for (int i = 0; i < 25; ++i) {
        auto journal = start("kolvane", "/games/" + std::to_string(i));
        if (i < 24) journal->finish(1000, 0);  // the last one never ends
    }
    const auto listed = state::list_sessions(sessions());
    ASSERT_EQ(listed.size(), 21u);
    EXPECT_EQ(listed.front().folder, "/games/24");
    EXPECT_FALSE(listed.front().status);
    EXPECT_FALSE(listed.front().length_s);
    EXPECT_TRUE(listed.front().cut_off());
    EXPECT_EQ(listed.back().folder, "/games/4");
    EXPECT_EQ(listed.back().status, 0);
    EXPECT_FALSE(listed.back().cut_off());

    std::ostringstream out, err;
    const std::vector<std::string> words;
    EXPECT_EQ(tools::run_sessions(words, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("1  " + listed.front().id + "  "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("kolvane  ?  cut off  /games/24"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("kolvane  1.0 s  exit 0  /games/23"), std::string::npos) << out.str();
    std::ostringstream json;
    const std::vector<std::string> json_words = {"--json"};
    EXPECT_EQ(tools::run_sessions(json_words, json, err), 0);
    EXPECT_NE(json.str().find("\"number\": 1, \"id\": \"" + listed.front().id + "\", "), std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"folder\": \"/games/24\", "), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"exit_status\": null"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"resumed\": false"), std::string::npos) << json.str();
}

// A session cut off (killed, or its display gone) holds the one journal of
// its work: later sessions, however many, pass it by until it is resumed
// (then the last-20 rule takes it) or dropped. Its id stays its own while
// its number grows.
TEST_F(SessionJournalTest, KeepsACutOffSessionUntilItIsResumedOrDropped) {
    start("tavorin", "/games/killed")->write("press a");
    start("tavorin", "/games/display")->finish(2000, 0, "the display went away");
    const auto first = state::list_sessions(sessions());
    ASSERT_EQ(first.size(), 2u);
    const std::string killed = first[1].path, display = first[0].path;
    const std::string killed_id = first[1].id, display_id = first[0].id;
    EXPECT_NE(killed_id, display_id);
    EXPECT_TRUE(first[0].cut_off());
    for (int i = 0; i < 25; ++i) start("kolvane", "/games/" + std::to_string(i))->finish(1000, 0);
    auto listed = state::list_sessions(sessions());
    ASSERT_EQ(listed.size(), 23u);  // the newest 21 that ended, both cut off
    EXPECT_EQ(listed[21].path, display);
    EXPECT_EQ(listed[22].path, killed);
    EXPECT_EQ(listed[22].id, killed_id);

    std::string error;
    ASSERT_TRUE(state::mark_resumed(killed, "/games/killed.resumed", error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(tools::run_sessions(std::vector<std::string>{}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("23  " + killed_id + "  "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("tavorin  ?  cut off, resumed  /games/killed"), std::string::npos) << out.str();
    // The resumed line is a comment: the journal still replays as it did.
    EXPECT_EQ(pc::runner::load_script(killed).steps.size(), 1u);
    start("kolvane", "/games/last")->finish(1000, 0);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(display));

    std::ostringstream dropped, drop_err;
    EXPECT_EQ(tools::run_sessions(std::vector<std::string>{"drop", display_id}, dropped, drop_err), 0)
        << drop_err.str();
    EXPECT_NE(drop_err.str().find("dropped session " + display_id), std::string::npos) << drop_err.str();
    EXPECT_FALSE(fs::exists(display));
    EXPECT_EQ(tools::run_sessions(std::vector<std::string>{"drop", display_id}, dropped, drop_err), 1);
    EXPECT_NE(drop_err.str().find("no session " + display_id), std::string::npos) << drop_err.str();
}

// A session that still runs holds its journal: 21 later sessions, each
// pruning the oldest journals, pass it by, and drevin sessions says it runs.
TEST_F(SessionJournalTest, ARunningSessionsJournalSurvivesThePruning) {
    auto running = start("tavorin", "/games/first");
    running->write("key a");
    const std::string path = running->path();
    for (int i = 0; i < 21; ++i) start("kolvane", "/games/" + std::to_string(i))->finish(1000, 0);
    EXPECT_TRUE(fs::exists(path)) << "the running session's journal was pruned";
    const auto listed = state::list_sessions(sessions());
    ASSERT_EQ(listed.size(), 22u);
    EXPECT_EQ(listed.back().path, path);
    EXPECT_TRUE(listed.back().running);
    EXPECT_FALSE(listed.front().running);
    std::ostringstream out, err;
    EXPECT_EQ(tools::run_sessions(std::vector<std::string>{}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("tavorin  ?  running  /games/first"), std::string::npos) << out.str();
    // Nor does drop take it.
    std::ostringstream drop_err;
    EXPECT_EQ(tools::run_sessions(std::vector<std::string>{"drop", listed.back().id}, out, drop_err), 1);
    EXPECT_NE(drop_err.str().find("still runs"), std::string::npos) << drop_err.str();
    EXPECT_TRUE(fs::exists(path));

    // Once it ends, the next session's pruning takes it.
    running->finish(500, 0);
    running.reset();
    start("kolvane", "/games/last")->finish(1000, 0);
    EXPECT_FALSE(fs::exists(path));
}

// Whether python3 takes the text as JSON in UTF-8 (skipped without it).
std::optional<bool> python_reads_json(const std::string& text, const fs::path& scratch) {
    if (std::system("python3 -c '' 2>/dev/null") != 0) return std::nullopt;
    const fs::path file = scratch / "out.json";
    std::ofstream(file, std::ios::binary) << text;
    const std::string command =
        "python3 -c 'import json,sys; json.loads(open(sys.argv[1],\"rb\").read().decode(\"utf-8\"))' " + file.string() +
        " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

bool has_raw_control(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
}

// What the state folder says (a folder, a program, a start, a length, a
// file name) is shown, never obeyed: no terminal control in the text, and
// JSON that is valid UTF-8 without nan.
TEST_F(SessionJournalTest, WhatTheStateFolderSaysIsPrintedSafely) {
    const std::string folder = "/games/\x1b[2J\x1b]0;owned\x07\nfake line \xff\xfe\xc3\xa9";
    start("tav\x1b[31morin", folder)->finish(1000, 0);
    fs::create_directories(sessions());
    std::ofstream(fs::path(sessions()) / "20000101T000000.000000000Z-00-kolvane-1.txt")
        << "# program: kolvane\n# folder: /x\\x9B\n# started: \\x1b[5mnow\nkey a\n# length: nan s\n# ended: exit 0\n";
    std::ofstream(fs::path(sessions()) / "20000101T000000.000000001Z-00-kolvane-2.txt")
        << "# program: kolvane\n# length: 1e999 s\n# ended: exit 99999999999\n";

    std::ostringstream out, err;
    ASSERT_EQ(tools::run_sessions(std::vector<std::string>{}, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_FALSE(has_raw_control(text)) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * 3) << text;  // a head line, two a session
    EXPECT_NE(text.find("/games/\\x1B[2J\\x1B]0;owned\\x07\\x0Afake line \\xFF\\xFE\xc3\xa9"), std::string::npos)
        << text;
    EXPECT_NE(text.find("tav\\x1B[31morin"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1B[5mnow  kolvane  ?  exit 0  /x\\x9B\n"), std::string::npos) << text;  // a lone CSI byte
    EXPECT_NE(text.find("kolvane  ?  cut off"), std::string::npos) << text;  // no status that fits an int

    std::ostringstream json;
    ASSERT_EQ(tools::run_sessions(std::vector<std::string>{"--json"}, json, err), 0);
    EXPECT_EQ(json.str().find("nan"), std::string::npos) << json.str();
    EXPECT_EQ(json.str().find("inf"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("fake line \\u00a0\\u25a0\xc3\xa9"), std::string::npos)
        << json.str();  // 0xFF, 0xFE in code page 437
    EXPECT_NE(json.str().find("\"length_s\": null, \"exit_status\": null"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"folder\": \"/x\\u00a2\""), std::string::npos) << json.str();
    const auto parsed = python_reads_json(json.str(), scratch_);
    if (!parsed) GTEST_SKIP() << "no python3 to read the JSON";
    EXPECT_TRUE(*parsed) << json.str();
}

}  // namespace
