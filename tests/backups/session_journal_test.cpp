// The session journal: a replayable script whose comment lines say what the
// session was, the newest 20 kept, and `drevin sessions` listing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/script.h"
#include "state/session_journal.h"
#include "tools/backup_commands.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty state folder of its own by pointing XDG_STATE_HOME at a new temporary
// directory, and puts the variable back afterwards. The sessions command is given no path, so the
// variable is what leads it to these journals.
class SessionJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "journal-XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so the real path can be read from
        // pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        // Copied into a string because the setenv below may invalidate the pointer. If the
        // variable was unset, old_state_ stays empty and TearDown unsets it again.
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
    // Holds a real line break and, at the end, a backslash followed by the letter n; both must
    // come back unchanged and distinct.
    const std::string folder = "/games/odd\nkey F10\\n";
    {
        // The inner scope destroys the journal before its file is listed and loaded.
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
    // The 83,440 ms come back as 83.4 s, to one decimal; an unrounded 83.44 would miss the
    // tolerance of 0.01.
    EXPECT_NEAR(*listed[0].length_s, 83.4, 0.01);
    EXPECT_EQ(listed[0].status, 1);
    const pc::Script script = pc::load_script(listed[0].path);
    // A folder line that leaked into the script as "key F10" would make a third step.
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].kind, pc::ScriptStep::Kind::Key);
    EXPECT_EQ(script.steps[1].kind, pc::ScriptStep::Kind::Wait);
    // Readable and writable by the owner, with no permission for group or others.
    EXPECT_EQ(fs::status(listed[0].path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SessionJournalTest, KeepsTheNewestTwentyAndTellsACutOffSession) {
    for (int i = 0; i < 25; ++i) {
        auto journal = start("kolvane", "/games/" + std::to_string(i));
        // Each journal is destroyed at the end of its pass, so number 24 closes without an end
        // being recorded.
        if (i < 24) journal->finish(1000, 0);  // the last one never ends
    }
    const auto listed = state::list_sessions(sessions());
    // Of folders 0 to 24 the newest twenty are 5 to 24, listed newest first.
    ASSERT_EQ(listed.size(), 20u);
    EXPECT_EQ(listed.front().folder, "/games/24");
    // Without a recorded end, status and length are empty, which differs from the exit status 0 of
    // a finished session.
    EXPECT_FALSE(listed.front().status);
    EXPECT_FALSE(listed.front().length_s);
    EXPECT_EQ(listed.back().folder, "/games/5");
    EXPECT_EQ(listed.back().status, 0);

    std::ostringstream out, err;
    const std::vector<std::string> words;
    EXPECT_EQ(tools::run_sessions(words, out, err), 0) << err.str();
    // The unknown length prints as a question mark, while the 1000 ms of session 23 print as 1.0
    // s.
    EXPECT_NE(out.str().find("kolvane  ?  cut off  /games/24"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("kolvane  1.0 s  exit 0  /games/23"), std::string::npos) << out.str();
    std::ostringstream json;
    const std::vector<std::string> json_words = {"--json"};
    EXPECT_EQ(tools::run_sessions(json_words, json, err), 0);
    EXPECT_NE(json.str().find("\"folder\": \"/games/24\", "), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"exit_status\": null"), std::string::npos) << json.str();
}

}  // namespace
