// drevin sessions resume from journals written here: the start record of
// the folder, the folder built again from it (the unchanged files, the
// backups), the journal cut before a step, and crafted or old journals
// refused with nothing built.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

#include "state/backup_store.h"
#include "state/folder_record.h"
#include "state/session_journal.h"
#include "tools/backup_commands.h"
#include "tools/put_command.h"
#include "tools/resume_journal.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string hex_hash(const std::string& text) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(state::fnv1a_64(state::kFnvStart, text.data(), text.size())));
    return hex;
}

class ResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "resume-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        if (const char* old = std::getenv("XDG_STATE_HOME")) old_state_ = old;
        ::setenv("XDG_STATE_HOME", (scratch_ / "state").c_str(), 1);
        fs::create_directories(game());
        fs::create_directories(sessions());
    }
    void TearDown() override {
        if (old_state_) {
            ::setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        fs::remove_all(scratch_);
    }

    fs::path game() const { return scratch_ / "games" / "drevin"; }
    fs::path sessions() const { return scratch_ / "state" / "drevin" / "sessions"; }
    std::string backups() const { return (scratch_ / "state" / "drevin" / "backups").string(); }

    // A journal as the window writes it: its opening lines, the record of
    // the folder as it is now, then the steps.
    void journal_now(const std::string& steps, const std::string& program = "tavorin") {
        std::string error;
        auto journal = state::SessionJournal::start(sessions().string(), program, game().string(), error);
        ASSERT_TRUE(journal) << error;
        std::istringstream lines(steps);
        for (std::string line; std::getline(lines, line);) journal->write(line);
    }
    // A journal of our own making.
    void journal_text(const std::string& text) {
        write_file(sessions() / "20240501T103005.000000000Z-00-tavorin-1.txt", text);
    }
    static std::string header(const std::string& program = "tavorin") {
        return "# drevin session journal\n# program: " + program + "\n# folder: ";
    }

    // drevin sessions resume SESSION WORDS..., SESSION left out when empty.
    int resume(std::vector<std::string> words, const std::string& session = "1") {
        if (!session.empty()) words.insert(words.begin(), session);
        words.insert(words.begin(), "resume");
        words.insert(words.end(), {"--backups", backups(), "--no-start"});
        out_.str("");
        err_.str("");
        return tools::run_sessions(words, out_, err_);
    }

    // Nothing built beside the game folder: no new folder, no half-built one.
    void expect_nothing_built() const {
        for (const auto& entry : fs::directory_iterator(game().parent_path()))
            EXPECT_EQ(entry.path(), game()) << "left behind: " << entry.path();
    }

    fs::path scratch_;
    std::optional<std::string> old_state_;
    std::ostringstream out_, err_;
};

TEST_F(ResumeTest, BuildsTheFolderAsItBeganFromTheFolderAndTheBackups) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    write_file(game() / "T.sen", "first scenario");
    write_file(game() / "EMPTY.SEN", "");
    write_file(game() / "long_name.sen", "not for DOS");
    write_file(game() / ".hidden", "not for DOS");
    fs::create_directory(game() / "SUB");
    fs::create_symlink("DREVIN.PAL", game() / "LINK.PAL");
    fs::create_symlink("/etc/hostname", game() / "OUT.SEN");
    journal_now(
        "looks 5\npress a\nlooks 3\nmouse 10 20 none\ndump /tmp/never-written\nlooks 2\nmouse 30 40 left\n"
        "looks 1\npress x\nmouse 30 40 none\nlooks 9\n# the program ended itself\nlooks 1");
    // The session changed T.sen (its old bytes went to the backups), wrote
    // a new file and deleted the empty one.
    std::string error;
    ASSERT_TRUE(state::BackupStore(backups()).keep(game().string(), "T.sen", error)) << error;
    write_file(game() / "T.sen", "second scenario");
    write_file(game() / "NEW.SEN", "new");
    fs::remove(game() / "EMPTY.SEN");

    const fs::path target = scratch_ / "again";
    ASSERT_EQ(resume({target.string()}), 0) << err_.str();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".drevin-resume.txt", "DREVIN.PAL", "EMPTY.SEN", "LINK.PAL", "T.sen"}));
    EXPECT_EQ(read_file(target / "T.sen"), "first scenario");
    EXPECT_EQ(read_file(target / "LINK.PAL"), "palette bytes");
    EXPECT_EQ(read_file(target / "EMPTY.SEN"), "");
    EXPECT_NE(out_.str().find("4 files, 2 unchanged in the folder, 1 from the backups, 1 empty"), std::string::npos)
        << out_.str();
    // Three steps (a key, a move, a click with a key inside it): cut before
    // the click, the looks that lead up to it kept, the dump left out.
    EXPECT_NE(out_.str().find("steps 1 to 2 of 3"), std::string::npos) << out_.str();
    const std::string script = read_file(target / ".drevin-resume.txt");
    EXPECT_NE(script.find("\nlooks 5\npress a\nlooks 3\nmouse 10 20 none\nlooks 2\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("dump"), std::string::npos) << script;
    EXPECT_EQ(script.find("left"), std::string::npos) << script;

    // By default beside the game folder, named for the session's id, and
    // never over a folder there.
    const std::string id = state::list_sessions(sessions().string()).at(0).id;
    ASSERT_EQ(resume({}), 0) << err_.str();
    EXPECT_TRUE(fs::is_directory(scratch_ / "games" / ("drevin.resumed-" + id)));
    ASSERT_EQ(resume({}), 0) << err_.str();
    EXPECT_TRUE(fs::is_directory(scratch_ / "games" / ("drevin.resumed-" + id + "-2")));
    EXPECT_EQ(resume({target.string()}), 1);
    EXPECT_NE(err_.str().find("is there already"), std::string::npos) << err_.str();
    EXPECT_EQ(resume({game().string()}), 1);
    EXPECT_EQ(read_file(game() / "T.sen"), "second scenario");
    EXPECT_EQ(resume({(scratch_ / "x").string(), "--until", "0"}), 2);
    EXPECT_EQ(resume({(scratch_ / "x").string(), "--until", "5"}), 2);
    EXPECT_NE(err_.str().find("from 1 to 4"), std::string::npos) << err_.str();
    ASSERT_EQ(resume({(scratch_ / "all").string(), "--until", "4"}), 0) << err_.str();
    EXPECT_NE(read_file(scratch_ / "all" / ".drevin-resume.txt").find("press x\nmouse 30 40 none\nlooks 9\nlooks 1\n"),
              std::string::npos);
}

TEST_F(ResumeTest, SaysWhichFileIsLostAndBuildsNothing) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    write_file(game() / "T.SEN", "first");
    journal_now("press a\npress b");
    write_file(game() / "T.SEN", "changed with no backup");
    EXPECT_EQ(resume({(scratch_ / "games" / "again").string()}), 1);
    EXPECT_NE(err_.str().find("T.SEN (5 bytes: its bytes are neither in the game folder nor in the backups)"),
              std::string::npos)
        << err_.str();
    expect_nothing_built();
}

// Every new session takes number 1, so numbers move; the id does not. With
// no session named, resume takes the newest that was cut off and says
// which.
TEST_F(ResumeTest, KnowsASessionByItsIdAndTakesTheNewestCutOffByDefault) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    journal_now("press a\npress b");  // cut off: it never wrote its end
    const state::SessionInfo cut = state::list_sessions(sessions().string()).at(0);
    ASSERT_TRUE(cut.cut_off());
    {
        std::string error;
        auto ended = state::SessionJournal::start(sessions().string(), "kolvane", game().string(), error);
        ASSERT_TRUE(ended) << error;
        ended->write("press c");
        ended->finish(1000, 0);
    }
    ASSERT_EQ(resume({}, ""), 0) << err_.str();
    const fs::path by_default = scratch_ / "games" / ("drevin.resumed-" + cut.id);
    EXPECT_NE(err_.str().find("resuming session " + cut.id + " (number 2, tavorin in " + game().string()),
              std::string::npos)
        << err_.str();
    EXPECT_NE(read_file(by_default / ".drevin-resume.txt").find("press a\n"), std::string::npos);
    // A session that began meanwhile (the resume's own window) moves the
    // numbers on; the id still finds the same session.
    journal_now("press z");
    ASSERT_EQ(resume({(scratch_ / "by-id").string()}, cut.id), 0) << err_.str();
    EXPECT_EQ(read_file(scratch_ / "by-id" / ".drevin-resume.txt"), read_file(by_default / ".drevin-resume.txt"));
    EXPECT_EQ(resume({(scratch_ / "none").string()}, "zzzzzz"), 1);
    EXPECT_NE(err_.str().find("no session zzzzzz (drevin sessions lists 3"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(scratch_ / "none"));
}

// The program to start is the one of drevin's own build (here the build
// tree the tests run from), never one in the current folder or the game
// folder, whatever PATH says.
TEST_F(ResumeTest, StartsTheProgramOfItsOwnBuildNeverOneFromAGameFolder) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    const fs::path here = scratch_ / "here";
    fs::create_directory(here);
    for (const fs::path& folder : {game(), here}) {
        write_file(folder / "tavorin", "#!/bin/sh\necho run from a game folder\n");
        fs::permissions(folder / "tavorin", fs::perms::owner_all);
    }
    journal_now("press a\npress b");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path was = fs::current_path();
    fs::current_path(here);
    ::setenv("PATH", (".:" + game().string()).c_str(), 1);
    const int status = resume({(scratch_ / "again").string()});
    ::setenv("PATH", path.c_str(), 1);
    fs::current_path(was);
    ASSERT_EQ(status, 0) << err_.str();
    std::error_code ec;
    const fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
    const std::string own = (build / "tavorin" / "tavorin").string();
    EXPECT_EQ(out_.str().find(game().string() + "/tavorin"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find(here.string() + "/tavorin"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("&& tavorin"), std::string::npos) << out_.str();
    if (fs::exists(own)) {
        EXPECT_NE(out_.str().find("&& " + own + " --script .drevin-resume.txt --fast-replay\n"), std::string::npos)
            << out_.str();
    }
}

// resume's --dump and --log never replace a file of the game folder, nor
// one of the folder it builds: one line, status 2, nothing built.
TEST_F(ResumeTest, ItsDumpAndLogNeverNameAFileOfEitherFolder) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    fs::create_directory(scratch_ / "elsewhere");
    fs::create_symlink(game() / "DREVIN.PAL", scratch_ / "elsewhere" / "pal.lnk");
    journal_now("press a\npress b");
    const fs::path target = scratch_ / "again";
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--headless", "--dump", (game() / "DREVIN.PAL").string()},
          std::vector<std::string>{"--headless", "--dump", (game() / "drevin.pal").string()},
          std::vector<std::string>{"--log", (scratch_ / "elsewhere" / "pal.lnk").string()},
          std::vector<std::string>{"--log", (target / "Drevin.Pal").string()}}) {
        std::vector<std::string> all{target.string()};
        all.insert(all.end(), words.begin(), words.end());
        EXPECT_EQ(resume(all), 2) << words.back();
        const std::string errors = err_.str();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(err_.str().find("\" is a file of the "), std::string::npos) << err_.str();
        EXPECT_FALSE(fs::exists(target)) << words.back();
    }
    EXPECT_EQ(read_file(game() / "DREVIN.PAL"), "palette bytes");
    EXPECT_EQ(resume({target.string(), "--headless", "--dump", (scratch_ / "elsewhere" / "new.dump").string()}), 0)
        << err_.str();
}

mode_t mode_of(const fs::path& path);

// drevin put takes the resumed folder back into the game folder as a save
// does: what each file it replaces held goes to the backups first, so a
// later resume of a session that saw those bytes still finds them (a plain
// copy lost them, and that resume failed).
TEST_F(ResumeTest, PutBackKeepsWhatItReplacesSoLaterResumesStillWork) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    write_file(game() / "T.SEN", "first");
    ASSERT_EQ(::chmod((game() / "T.SEN").c_str(), 0640), 0);
    journal_now("press a\npress b");  // cut off
    std::string error;
    ASSERT_TRUE(state::BackupStore(backups()).keep(game().string(), "T.SEN", error)) << error;
    write_file(game() / "T.SEN", "second");  // the session saved it
    journal_now("press c\npress d");         // a later session began with "second"
    const std::string later = state::list_sessions(sessions().string()).at(0).id;
    const fs::path resumed = scratch_ / "resumed";
    ASSERT_EQ(resume({resumed.string()}, "2"), 0) << err_.str();
    write_file(resumed / "T.SEN", "the person's");  // what the person saved there
    write_file(resumed / "NEW.SEN", "new");
    ASSERT_EQ(::chmod((resumed / "NEW.SEN").c_str(), 0600), 0);

    const auto put = [&](std::vector<std::string> words) {
        words.insert(words.end(), {"--backups", backups()});
        out_.str("");
        err_.str("");
        return tools::run_put(words, out_, err_);
    };
    ASSERT_EQ(put({resumed.string()}), 0) << err_.str();
    EXPECT_NE(err_.str().find("2 files put back into " + game().string() + ", 1 already the same"), std::string::npos)
        << err_.str();
    EXPECT_EQ(read_file(game() / "T.SEN"), "the person's");
    EXPECT_EQ(mode_of(game() / "T.SEN"), 0640u);
    EXPECT_EQ(read_file(game() / "NEW.SEN"), "new");
    EXPECT_EQ(mode_of(game() / "NEW.SEN"), 0600u);
    EXPECT_EQ(read_file(game() / "DREVIN.PAL"), "palette bytes");
    ASSERT_EQ(resume({(scratch_ / "later").string()}, later), 0) << err_.str();
    EXPECT_EQ(read_file(scratch_ / "later" / "T.SEN"), "second");

    // One file, into a folder named; a file with no DOS name, a folder
    // resume did not build, and a backup that cannot be kept are refused,
    // the game folder as it was.
    write_file(scratch_ / "ONE.SEN", "one");
    EXPECT_EQ(put({(scratch_ / "ONE.SEN").string(), "--into", game().string()}), 0) << err_.str();
    EXPECT_EQ(read_file(game() / "ONE.SEN"), "one");
    write_file(scratch_ / "long_name.sen", "x");
    EXPECT_EQ(put({(scratch_ / "long_name.sen").string(), "--into", game().string()}), 1);
    EXPECT_NE(err_.str().find("no DOS name"), std::string::npos) << err_.str();
    EXPECT_EQ(put({(scratch_ / "later").string()}), 0) << err_.str();  // its own cut journal names the game folder
    fs::remove(scratch_ / "later" / ".drevin-resume.txt");
    EXPECT_EQ(put({(scratch_ / "later").string()}), 2);
    EXPECT_NE(err_.str().find("--into GAME_FOLDER"), std::string::npos) << err_.str();
    write_file(resumed / "T.SEN", "not kept");
    write_file(scratch_ / "no-backups", "a file where the backup folder should be");
    out_.str("");
    err_.str("");
    EXPECT_EQ(
        tools::run_put(std::vector<std::string>{resumed.string(), "--backups", (scratch_ / "no-backups").string()},
                       out_, err_),
        1);
    EXPECT_NE(err_.str().find("cannot put back " + (game() / "T.SEN").string()), std::string::npos) << err_.str();
    EXPECT_EQ(read_file(game() / "T.SEN"), "second");
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Each file comes back with the mode it had when the session began, from
// the folder or from the backups (whose own copies are 0600), never with a
// set-user bit; a journal too old to say takes the game folder's file's.
TEST_F(ResumeTest, RebuildsEachFileWithTheModeItHad) {
    const mode_t umask_before = ::umask(022);
    write_file(game() / "DREVIN.PAL", "palette bytes");
    write_file(game() / "T.SEN", "first");
    write_file(game() / "RUN.SEN", "set-user bit");
    ASSERT_EQ(::chmod((game() / "DREVIN.PAL").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((game() / "T.SEN").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((game() / "RUN.SEN").c_str(), 04755), 0);
    journal_now("press a\npress b");
    std::string error;
    ASSERT_TRUE(state::BackupStore(backups()).keep(game().string(), "T.SEN", error)) << error;
    write_file(game() / "T.SEN", "second");
    ASSERT_EQ(::chmod((game() / "T.SEN").c_str(), 0644), 0);
    ASSERT_EQ(resume({(scratch_ / "again").string()}), 0) << err_.str();
    EXPECT_EQ(read_file(scratch_ / "again" / "T.SEN"), "first");
    EXPECT_EQ(mode_of(scratch_ / "again" / "DREVIN.PAL"), 0600u);
    EXPECT_EQ(mode_of(scratch_ / "again" / "T.SEN"), 0640u);
    EXPECT_EQ(mode_of(scratch_ / "again" / "RUN.SEN"), 0755u);

    // A journal written before modes were kept.
    for (const auto& entry : fs::directory_iterator(sessions())) fs::remove(entry.path());
    journal_text(header() + game().string() + "\n# start files: 1 (size, FNV-1a 64 hash, name of each file the " +
                 "program can see)\n# start file: 13 " + hex_hash("palette bytes") + " DREVIN.PAL\npress a\npress b\n");
    ASSERT_EQ(resume({(scratch_ / "old").string()}), 0) << err_.str();
    EXPECT_EQ(mode_of(scratch_ / "old" / "DREVIN.PAL"), 0600u);
    ::umask(umask_before);
}

// A resume that was killed left its half-built folder: the next resume
// beside it takes it away, and leaves one that a live resume still fills
// (it holds the folder locked), whatever their age.
TEST_F(ResumeTest, SweepsWhatAKilledResumeLeftButNotALiveOnesFolder) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    journal_now("press a\npress b");
    const fs::path killed = scratch_ / ".again.building-Ab12Cd";
    const fs::path other = scratch_ / ".other.building-Qq11Ww";
    const fs::path live = scratch_ / ".again.building-Zz99Yy";
    const fs::path not_ours = scratch_ / "again.building-Ab12Cd";
    for (const fs::path& folder : {killed, other, live, not_ours}) {
        fs::create_directory(folder);
        write_file(folder / "DREVIN.PAL", "half");
        write_file(folder / ".drevin-resume.txt", "looks 1\n");
    }
    const int holder = ::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ASSERT_EQ(resume({(scratch_ / "again").string()}), 0) << err_.str();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(live / "DREVIN.PAL"));
    EXPECT_TRUE(fs::exists(not_ours / "DREVIN.PAL"));
    EXPECT_EQ(read_file(scratch_ / "again" / "DREVIN.PAL"), "palette bytes");
    ::close(holder);
}

struct CraftedJournal {
    const char* name;
    std::string record;  // after the folder line
    std::string says;
};

void PrintTo(const CraftedJournal& journal, std::ostream* out) { *out << journal.name; }

class CraftedJournalTest : public ResumeTest, public ::testing::WithParamInterface<CraftedJournal> {};

// A journal written before the record was kept, or one made by hand: a
// clear message, and nothing written anywhere.
TEST_P(CraftedJournalTest, IsRefusedWithNothingBuilt) {
    write_file(game() / "DREVIN.PAL", "palette bytes");
    const std::string good = "# start file: 13 " + hex_hash("palette bytes") + " DREVIN.PAL\n";
    std::string text = GetParam().record;
    for (std::size_t at; (at = text.find("GOOD\n")) != std::string::npos;) text.replace(at, 5, good);
    for (std::size_t at; (at = text.find("GAME")) != std::string::npos;) text.replace(at, 4, game().string());
    journal_text(text + "press a\npress b\n");
    EXPECT_EQ(resume({(scratch_ / "games" / "again").string()}), 1);
    EXPECT_NE(err_.str().find(GetParam().says), std::string::npos) << err_.str();
    expect_nothing_built();
    EXPECT_FALSE(fs::exists(scratch_ / "evil"));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, CraftedJournalTest,
    ::testing::Values(
        CraftedJournal{"OldJournal", "# drevin session journal\n# program: tavorin\n# folder: GAME\n",
                       "does not record the files"},
        CraftedJournal{"ParentInName",
                       "# program: tavorin\n# folder: GAME\n# start files: 2\nGOOD\n# start file: 1 " + hex_hash("x") +
                           " ../../evil\n",
                       "\"../../evil\" among its folder's files, which is no DOS name"},
        CraftedJournal{
            "EscapedSlash",
            "# program: tavorin\n# folder: GAME\n# start files: 1\n# start file: 1 " + hex_hash("x") + " A\\x2FB\n",
            "\"A/B\" among its folder's files, which is no DOS name"},
        CraftedJournal{
            "AbsoluteName",
            "# program: tavorin\n# folder: GAME\n# start files: 1\n# start file: 1 " + hex_hash("x") + " /etc/x\n",
            "which is no DOS name"},
        CraftedJournal{"TwiceNamed", "# program: tavorin\n# folder: GAME\n# start files: 2\nGOOD\nGOOD\n",
                       "\"DREVIN.PAL\" twice"},
        CraftedJournal{"CutShortRecord", "# program: tavorin\n# folder: GAME\n# start files: 2\nGOOD\n",
                       "names 1 files of 2"},
        CraftedJournal{"BadRecordLine", "# program: tavorin\n# folder: GAME\n# start files: 1\n# start file: x y z\n",
                       "a bad line"},
        CraftedJournal{"NotAnEditor", "# program: ../bin/sh\n# folder: GAME\n# start files: 1\nGOOD\n",
                       "no session of tavorin or kolvane"},
        CraftedJournal{"RelativeFolder", "# program: kolvane\n# folder: games\n# start files: 1\nGOOD\n",
                       "names no game folder"},
        CraftedJournal{"UnreadableFolder", "# program: tavorin\n# folder: GAME\n# start files: unreadable: denied\n",
                       "could not be read when it began (denied)"}),
    [](const ::testing::TestParamInfo<CraftedJournal>& info) { return std::string(info.param.name); });

TEST(ResumeJournal, GroupsAClickWithItsReleaseAndADragWithItsKeys) {
    const tools::ResumeJournal journal = tools::read_resume_journal(
        "# program: kolvane\n# folder: /g\nlooks 4\nmouse 1 1 none\nlooks 2\nmouse 1 1 right\nlooks 1\n"
        "press a\nmouse 5 1 both\nmouse 5 1 none\nshot /tmp/x.png\nkey Esc\ndown left\nmove 3 3\nup left\n"
        "click left 4 4\n# length: 1.0 s\n# ended: exit 0\n");
    EXPECT_EQ(journal.program, "kolvane");
    EXPECT_TRUE(journal.ended);
    EXPECT_EQ(journal.step_starts, (std::vector<std::size_t>{1, 3, 8, 9, 12}));
    EXPECT_EQ(tools::cut_script(journal, 2, "cut"), "# cut\nlooks 4\nmouse 1 1 none\nlooks 2\n");
}

}  // namespace
