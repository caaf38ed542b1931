// The backup store on its own: the versions it keeps, the names it keeps
// them under, and the folders it refuses.
#include "state/backup_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, so a wrong path shows up as a failed
// comparison of contents.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder holding game folders and the backup folder ("backups").
class BackupStoreTest : public ::testing::Test {
protected:
    // The folder "backups" is not made here: the store has to create it on the first keep, with
    // the permissions a later test looks at.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "backup-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        game_ = scratch_ / "game";
        fs::create_directory(game_);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Each call builds a new store on the same root, so whatever one call knows of another's work
    // has to come from the disk.
    state::BackupStore store() const { return state::BackupStore((scratch_ / "backups").string()); }

    // Writes the game file, then keeps it.
    void save_and_keep(const std::string& name, const std::string& bytes, const fs::path& folder) {
        // The file must be in the game folder first, because keep is given a folder and a name and
        // not the bytes. A failed ASSERT below leaves this helper, not the test that called it.
        write_file(folder / name, bytes);
        std::string error;
        ASSERT_TRUE(store().keep(folder.string(), name, error)) << error;
    }

    // Folders are listed as well as files, and names starting with a dot are included, which the
    // search for leftover temporaries relies on.
    std::vector<fs::path> everything_below(const fs::path& root) const {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
        return paths;
    }

    fs::path scratch_, game_;
};

// Numbers are not reused when old versions go: after 25 saves the 20 left are 25 down to 6, so
// version 1 is not the oldest one but gone.
TEST_F(BackupStoreTest, KeepsTheNewestTwentyEachUnderItsOwnNumber) {
    for (int i = 1; i <= 25; ++i) save_and_keep("DREVIN.PAL", "version " + std::to_string(i), game_);
    const auto versions = store().versions(game_.string(), "DREVIN.PAL");
    ASSERT_EQ(versions.size(), 20u);
    for (std::size_t i = 0; i < versions.size(); ++i) {
        // The first entry is number 25 and the last, at index 19, is number 6. The bytes saved
        // carry the same number, which ties each path to its version.
        const int number = 25 - static_cast<int>(i);  // newest first
        EXPECT_EQ(versions[i].number, number);
        EXPECT_EQ(read_file(versions[i].path), "version " + std::to_string(number));
        EXPECT_EQ(versions[i].size, read_file(versions[i].path).size());
    }
    // The name in another case finds the history of the one file that has
    // it: DOS names know no case.
    EXPECT_EQ(store().versions(game_.string(), "drevin.pal").size(), 20u);
}

// A repeat of the newest bytes adds no version. An empty or missing file counts as success with
// nothing to keep, so a caller need not check for it first, and neither shows up in files().
TEST_F(BackupStoreTest, KeepsNothingTwiceAndNothingOfAnEmptyOrMissingFile) {
    save_and_keep("A.SEN", "same", game_);
    save_and_keep("A.SEN", "same", game_);
    EXPECT_EQ(store().versions(game_.string(), "A.SEN").size(), 1u);
    save_and_keep("EMPTY.SEN", "", game_);
    std::string error;
    EXPECT_TRUE(store().keep(game_.string(), "MISSING.SEN", error));
    const auto files = store().files(game_.string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "A.SEN");
}

TEST_F(BackupStoreTest, FilesAndFoldersAreTheOwnersAloneAndNoTemporaryIsLeft) {
    save_and_keep("A.SEN", "one", game_);
    save_and_keep("A.SEN", "two", game_);
    for (const fs::path& path : everything_below(scratch_ / "backups")) {
        // lstat looks at the entry itself, so a symbolic link would be judged as a link and not by
        // its target.
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << path;
        // A leading dot is taken as the mark of a temporary that was not renamed or removed.
        EXPECT_NE(path.filename().string().front(), '.') << path;
    }
    // Nothing at all in the game folder but the game file.
    EXPECT_EQ(std::distance(fs::directory_iterator(game_), {}), 1);
}

// Game folders whose names would be unsafe as a path part: each gets a
// place of its own, named only with safe characters, below the root.
TEST_F(BackupStoreTest, UnsafeFolderNamesStayBelowTheRoot) {
    // Spaces, a leading dot or dash, a line break, a backslash, text that already looks escaped,
    // bytes outside ASCII, a very long name and shell characters.
    const std::vector<std::string> names = {
        "with space",          ".hidden",     "..",         "-rf",
        "line\nbreak",         "back\\slash", "%2F..%2F",   "\xc3\xbcml\xc3\xa4ut",
        std::string(200, 'x'), "*?[]",        "$(echo hi)",
    };
    // A dot is allowed except in first place, which rules out "..", "." and hidden names at once.
    const std::regex safe("[A-Za-z0-9_-][A-Za-z0-9._-]*");
    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // ".." cannot be a folder's own name; as the last part of a longer name it is.
        const fs::path folder = names[i] == ".." ? scratch_ / "p" / "dots.." : scratch_ / "p" / names[i];
        fs::create_directories(folder);
        folders.push_back(folder);
        save_and_keep("A.SEN", "bytes of " + std::to_string(i), folder);
    }
    // Both sides of the prefix test below are canonical; otherwise a temporary folder reached
    // through a link would make paths inside the root look foreign.
    const fs::path root = fs::canonical(scratch_ / "backups");
    for (const fs::path& path : everything_below(root)) {
        EXPECT_FALSE(fs::is_symlink(path)) << path;
        // The added slash keeps a neighbour such as "backups2" from passing as a path inside
        // "backups". Searching from the end at position 0 makes this a test of the beginning only.
        EXPECT_EQ(fs::canonical(path).string().rfind(root.string() + "/", 0), 0u) << path;
    }
    std::size_t key_folders = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        ++key_folders;
        const std::string key = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(key, safe)) << key;
        // The 200-character name shows that the length is bounded: its key cannot simply be the
        // name.
        EXPECT_LE(key.size(), 64u) << key;
    }
    // As many places as game folders, so no two of the names share a key.
    EXPECT_EQ(key_folders, names.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto versions = store().versions(folders[i].string(), "A.SEN");
        ASSERT_EQ(versions.size(), 1u) << names[i];
        EXPECT_EQ(read_file(versions[0].path), "bytes of " + std::to_string(i));
    }
}

// The last path part is "game" both times, so the key has to depend on the whole path.
TEST_F(BackupStoreTest, FoldersOfTheSameNameAreKeptApart) {
    fs::create_directories(scratch_ / "one" / "game");
    fs::create_directories(scratch_ / "two" / "game");
    save_and_keep("A.SEN", "first", scratch_ / "one" / "game");
    save_and_keep("A.SEN", "second", scratch_ / "two" / "game");
    const auto one = store().versions((scratch_ / "one" / "game").string(), "A.SEN");
    const auto two = store().versions((scratch_ / "two" / "game").string(), "A.SEN");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(read_file(one[0].path), "first");
    EXPECT_EQ(read_file(two[0].path), "second");
}

// A place below the root that another folder claimed (as a key that came
// out the same would) is neither written to nor listed.
TEST_F(BackupStoreTest, APlaceClaimedByAnotherFolderIsNotMixedIn) {
    // folder_key gives the place this game folder would use, and the test fills it by hand as if
    // another folder had come first.
    const fs::path place = scratch_ / "backups" / state::folder_key(game_.string());
    fs::create_directories(place / "A.SEN");
    // The file "folder" inside a place names the game folder it belongs to. A different path there
    // makes keep fail and the listings come back empty, even though a version file lies ready
    // below.
    write_file(place / "folder", "/somewhere/else\n");
    write_file(place / "A.SEN" / "000001-20240101T000000.000Z", "theirs");
    write_file(game_ / "A.SEN", "mine");
    std::string error;
    EXPECT_FALSE(store().keep(game_.string(), "A.SEN", error));
    EXPECT_NE(error.find("another game folder"), std::string::npos) << error;
    EXPECT_TRUE(store().versions(game_.string(), "A.SEN").empty());
    EXPECT_TRUE(store().files(game_.string()).empty());
}

// A byte that is not allowed becomes '%' and two capital hex digits, so a line break turns into
// %0A. '%' itself is escaped to %25, which keeps the way back unambiguous. An empty key means the
// name is refused, as for "..", or for one with a slash. The lower-case name "folder" is escaped
// although its letters are harmless, because each place has a file of that name.
TEST(BackupFileKeys, UnsafeNamesAreEscapedOrRefused) {
    struct Case {
        std::string name, key;
    };
    const std::vector<Case> cases = {
        {"DREVIN.PAL", "DREVIN.PAL"},
        {"wintest.sen", "wintest.sen"},
        {"folder", "%66older"},
        {"FOLDER", "FOLDER"},
        {"\x1b[2J", "%1B%5B2J"},
        {"a\nb", "a%0Ab"},
        {".hidden", "%2Ehidden"},
        {"a%b", "a%25b"},
        {"a b", "a%20b"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/b", ""},
        {"../x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state::file_key(c.name), c.key) << c.name;
        if (!c.key.empty()) {
            // Going from key to name and back must give the same key, so a name recovered from a
            // key leads to the same history again. Refused names have no key to try.
            EXPECT_EQ(state::file_key(state::name_of_file_key(c.key)), c.key) << c.name;
        }
    }
}

// The root may be a file, lie below a file, or be the game folder itself. In each case keep
// returns false and the error gives the reason.
TEST_F(BackupStoreTest, AFolderThatCannotHoldBackupsSaysWhy) {
    write_file(game_ / "A.SEN", "bytes");
    write_file(scratch_ / "blocked", "a file where the folder should be");
    struct Case {
        fs::path root;
        std::string says;
    };
    const std::vector<Case> cases = {
        {scratch_ / "blocked", "not a folder"},
        {scratch_ / "blocked" / "below", "not a folder"},
        {game_, "is the game folder itself"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(state::BackupStore(c.root.string()).keep(game_.string(), "A.SEN", error)) << c.root;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The failed attempts, the one with the game folder as root included, leave nothing there but
    // A.SEN.
    EXPECT_EQ(std::distance(fs::directory_iterator(game_), {}), 1);
}

}  // namespace
