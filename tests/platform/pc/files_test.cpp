/*
 * Checks the DOS-style file calls against a real directory: open, read, write and close, image
 * files, wildcard search and delete. Tests work in a ScratchDir through a machine whose
 * MemoryFolder records the changes handed to it, so they can compare what a call returns, what the
 * folder was asked to do and what then lies on disk. Writes are held back until a close commits
 * them, which is why many checks come in pairs around close_file or close_all_files. Refusals are
 * fatal errors, and fatal_error_of turns them into text.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::FakeMachine;
using testing::fatal_error_of;
using testing::ScratchDir;

// Goes round the machine straight to the disk. The temporary stream is closed at the end of the
// statement, so the bytes are there before the next line runs.
void write_host_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A missing file and an empty one both read as "", so tests that must tell them apart ask
// fs::exists or directory() as well.
std::string host_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names exactly as the host spells them, in a set because the order of a directory walk is not
// fixed.
std::set<std::string> directory() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

using Steps = std::vector<std::string>;

class FilesTest : public ::testing::Test {
protected:
    // Declared first so that the working directory has changed before the machine is built, and is
    // removed only after the machine is gone.
    ScratchDir dir;
    FakeMachine machine;
    // Valid because the machine is built with default options and so makes its own MemoryFolder;
    // with options that named a folder, this pointer would be null.
    testing::MemoryFolder& folder = *machine.folder;
};

TEST_F(FilesTest, OutputStartsAFreshFileThatReplacesTheOldOneAtClose) {
    // Longer than the new text, so a leftover tail of the old content would show.
    write_host_file("OLD.DAT", "old and longer");
    open_file("old.dat", FileMode::Output, 1);
    EXPECT_EQ(length_of_file(1), 0);
    write_text_at(1, 1, "new");
    EXPECT_EQ(host_file("OLD.DAT"), "old and longer") << "the old file stays until the close";
    EXPECT_TRUE(folder.changes.empty());
    close_file(1);
    ASSERT_EQ(folder.changes.size(), 1u);
    EXPECT_EQ(folder.changes[0].steps, (Steps{"length 3", "write 0 3"})) << "nothing of the old file is copied";
    EXPECT_EQ(folder.written("OLD.DAT"), "new");
    EXPECT_EQ(host_file("OLD.DAT"), "new");

    // Opening for output and closing without a write is still a change: the three bytes from
    // before have to go.
    open_file("OLD.DAT", FileMode::Output, 1);
    close_file(1);
    EXPECT_EQ(folder.written("OLD.DAT"), "") << "nothing written is an empty file";

    write_host_file("RO.DAT", "kept");
    fs::permissions("RO.DAT", fs::perms::owner_read);
    // The refusal comes at the open, before anything is written, and so the folder's list below
    // still holds just the two earlier closes.
    EXPECT_EQ(fatal_error_of(machine, [] { open_file("RO.DAT", FileMode::Output, 1); }), "Path/File access error");
    EXPECT_EQ(folder.asked(), (Steps{"OLD.DAT", "OLD.DAT"})) << "a read-only file is never handed to the folder";
}

TEST_F(FilesTest, ByteAccessCreatesAMissingFileAndCommitsAtClose) {
    open_file("New.Dat", FileMode::Binary, 1);
    EXPECT_FALSE(fs::exists("New.Dat")) << "a new name appears only with its whole content";
    EXPECT_EQ(length_of_file(1), 0);
    // Positions count from one. The number fills bytes 1 and 2 as FE FF, low byte first, and "ab"
    // goes to bytes 5 and 6, so bytes 3 and 4 were never written and must come out as zeros in a
    // file of 6 bytes.
    write_int16_at(1, 1, -2);
    write_text_at(1, 5, "ab");
    EXPECT_EQ(length_of_file(1), 6);
    EXPECT_EQ(host_file("New.Dat"), "") << "nothing reaches the disk before the close";
    EXPECT_EQ(read_int16_at(1, 1), -2);
    // Bytes 5 to 8 are asked for, but the file ends at 6. The request is still answered in full,
    // with zeros for the last two.
    EXPECT_EQ(read_text_at(1, 5, 4), std::string("ab\0\0", 4)) << "past the end reads zeros";
    close_file(1);
    ASSERT_EQ(folder.changes.size(), 1u);
    EXPECT_EQ(folder.changes[0].name, "New.Dat");
    EXPECT_EQ(folder.changes[0].mode, std::nullopt) << "a new file gets a plain create's permissions";
    EXPECT_EQ(folder.written("New.Dat"), std::string("\xfe\xff\0\0ab", 6));
    EXPECT_EQ(host_file("New.Dat"), std::string("\xfe\xff\0\0ab", 6));
}

TEST_F(FilesTest, RecordsCountFromOneAndKeepBytesBeyondWhatIsWritten) {
    write_host_file("tolmere.dat", std::string(100, 'z'));
    // With records of 39 bytes, record 2 starts at offset 39. Writing three bytes there leaves 100
    // - 39 - 3 = 58 old bytes behind them, and the record is not cleared to its full length.
    open_file("TOLMERE.DAT", FileMode::Random, 1, 39);
    write_text_at(1, 2, "row");
    close_file(1);
    ASSERT_EQ(folder.changes.size(), 1u);
    EXPECT_EQ(folder.changes[0].name, "tolmere.dat") << "the existing name is kept";
    // The order matters: the old content is copied and the length set before the new bytes go on
    // top, since a later copy would overwrite them.
    EXPECT_EQ(folder.changes[0].steps, (Steps{"copy 100", "length 100", "write 39 3"}));
    EXPECT_EQ(folder.written("tolmere.dat"), std::string(39, 'z') + "row" + std::string(58, 'z'));
}

TEST_F(FilesTest, CommittedFileKeepsItsPermissions) {
    write_host_file("KEEP.DAT", "old");
    ::chmod("KEEP.DAT", 0640);
    open_file("keep.dat", FileMode::Binary, 1);
    write_text_at(1, 1, "new");
    close_all_files();
    ASSERT_EQ(folder.changes.size(), 1u);
    // 0640 is not what a plain create gives under the usual umask, so seeing it here shows that
    // the mode was taken from the old file.
    EXPECT_EQ(folder.changes[0].mode, 0640u);
    EXPECT_EQ(folder.written("KEEP.DAT"), "new");
}

TEST_F(FilesTest, OpenFailuresReportTheirErrors) {
    fs::create_directory("SUB");
    write_host_file("real.txt", "x");
    struct Case {
        const char* name;
        FileMode mode;
        const char* error;
    };
    // A well-formed name that is absent gives "File not found"; a name DOS could not hold, or one
    // that leads out of the folder, gives the access error even where creating a file would be
    // allowed. "ninechars" is one letter over the limit of eight, "text" one over the limit of
    // three, and ".PAL" has no base name. "SUB" is well formed but names a directory.
    for (const Case& c : std::vector<Case>{
             {"missing.txt", FileMode::Input, "File not found"},
             {"../real.txt", FileMode::Input, "Path/File access error"},
             {"SUB/real.txt", FileMode::Binary, "Path/File access error"},
             {"SUB\\real.txt", FileMode::Binary, "Path/File access error"},
             {"C:real.txt", FileMode::Input, "Path/File access error"},
             {"/etc/passwd", FileMode::Input, "Path/File access error"},
             {"ninechars.txt", FileMode::Binary, "Path/File access error"},
             {"toolongname.txt", FileMode::Binary, "Path/File access error"},
             {"name.text", FileMode::Binary, "Path/File access error"},
             {"a b.txt", FileMode::Binary, "Path/File access error"},
             {"a.b.c", FileMode::Binary, "Path/File access error"},
             {"", FileMode::Binary, "Path/File access error"},
             {".PAL", FileMode::Binary, "Path/File access error"},
             {"a*.txt", FileMode::Binary, "Path/File access error"},
             {"SUB", FileMode::Binary, "Path/File access error"},
         }) {
        EXPECT_EQ(fatal_error_of(machine, [&] { open_file(c.name, c.mode, 1); }), c.error) << c.name;
    }
    EXPECT_TRUE(folder.changes.empty()) << "nothing created by a refused name";
}

TEST_F(FilesTest, ValidNamesOpen) {
    // Names at the edge of what is allowed: a full eight and three, an empty extension,
    // punctuation, digits alone, and bytes above ASCII.
    for (const char* name : {"A", "ABCDEFGH.TXT", "x.", "a_b-c!.$$$", "Untitled.sen", "1.2", "\x80\xE9.sen"}) {
        open_file(name, FileMode::Binary, 1);
        close_file(1);
    }
    // Empty files for DOS at once; on the disk when the run ends with them.
    EXPECT_TRUE(directory().empty()) << "no name appears empty while the run may still write it";
    FindArea area;
    // The search calls write their result into the area set here, so it must be set before
    // find_first and stay alive until the last find_next.
    set_find_area(area);
    int found = 0;
    for (bool more = find_first("*.*"); more; more = find_next()) {
        ++found;
        EXPECT_EQ(area.size(), 0u) << area.name();
    }
    // The seven names are found although the directory was just seen to be empty: the search also
    // reports files that so far exist only inside the run.
    EXPECT_EQ(found, 7);
    EXPECT_TRUE(folder.changes.empty());
    close_all_files();
    ASSERT_EQ(folder.changes.size(), 7u);
    for (const auto& change : folder.changes) EXPECT_EQ(folder.written(change.name), "") << change.name;
    EXPECT_EQ(directory().size(), 7u);
    // "x." was opened, but its trailing dot is dropped when the file is created.
    EXPECT_TRUE(directory().count("x"));
}

TEST_F(FilesTest, WritingToAnInputFileIsABadFileMode) {
    write_host_file("in.txt", "abc");
    open_file("IN.TXT", FileMode::Input, 1);
    EXPECT_EQ(read_text_at(1, 2, 2), "bc");
    // The open itself is allowed and reading works; it is the write that ends the run.
    EXPECT_EQ(fatal_error_of(machine, [] { write_text_at(1, 1, "x"); }), "Bad file mode");
    EXPECT_EQ(host_file("in.txt"), "abc");
}

// The folder's answer ends the run with its error, whichever change it
// refused, and the PC changes nothing itself.
TEST_F(FilesTest, AChangeTheFolderRefusesEndsWithItsError) {
    const std::byte data[3] = {};
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    // The three ways a program can change a file. A close needs an open and a write first, as
    // without content to commit there would be nothing to refuse.
    const std::vector<Change> changes = {
        {"close",
         [] {
             open_file("OLD.DAT", FileMode::Binary, 1);
             write_text_at(1, 1, "new");
             close_file(1);
         }},
        {"image save", [&] { save_image_file("OLD.DAT", data); }},
        {"delete", [] { delete_file("OLD.DAT"); }},
    };
    // Two different errors, so that a fixed message in the PC's own code could not pass for the
    // folder's answer.
    for (const Error error : {Error::DiskFull, Error::PathFileAccess}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + ": " + std::string(error_text(error)));
            write_host_file("OLD.DAT", "old bytes");
            // A new machine for each round, so the count of requests starts at zero and a file
            // number left open by the failed close does not carry over.
            FakeMachine fresh;
            fresh.folder->fail_next = error;
            EXPECT_EQ(fatal_error_of(fresh, change.run), error_text(error));
            // Asked once and not again: a refusal is not followed by another attempt.
            EXPECT_EQ(fresh.folder->asked().size(), 1u);
            EXPECT_EQ(host_file("OLD.DAT"), "old bytes");
        }
    }
}

TEST_F(FilesTest, ACommitThatCannotRenameLeavesWhatIsThereAndNoTemporary) {
    open_file("GONE.DAT", FileMode::Binary, 1);
    write_text_at(1, 1, "new");
    fs::remove("GONE.DAT");
    // The directory takes the name between the open and the close, so a check made at the open
    // cannot have seen it; the commit has to look again.
    fs::create_directories("GONE.DAT/inside");  // the rename cannot replace it
    EXPECT_EQ(fatal_error_of(machine, [] { close_all_files(); }), "Path/File access error");
    EXPECT_TRUE(folder.changes.empty()) << "a folder is never handed to the game folder to replace";
    EXPECT_TRUE(fs::is_directory("GONE.DAT/inside"));
}

TEST_F(FilesTest, ImageSaveOntoADirectoryFailsAndLeavesNothingBehind) {
    fs::create_directory("PAL.PAL");
    const std::byte data[3] = {};
    EXPECT_EQ(fatal_error_of(machine, [&] { save_image_file("pal.pal", data); }), "Path/File access error");
    EXPECT_TRUE(folder.changes.empty());
    EXPECT_TRUE(fs::is_directory("PAL.PAL"));
}

TEST_F(FilesTest, ImageFilesRoundTripWithTheirHeader) {
    const std::vector<std::byte> data = {std::byte{1}, std::byte{2}, std::byte{3}};
    save_image_file("Drevin.pal", data);
    // A header of seven bytes and then the data: FD, four zero bytes, the length 3 as a 16-bit
    // number with its low byte first, and 1 2 3.
    EXPECT_EQ(host_file("Drevin.pal"), std::string("\xfd\0\0\0\0\3\0\1\2\3", 10));
    // Shorter data under another spelling: it must replace the first file whole and not create a
    // second one beside it.
    save_image_file("DREVIN.PAL", std::vector<std::byte>{std::byte{9}});
    EXPECT_EQ(folder.asked(), (Steps{"Drevin.pal", "Drevin.pal"})) << "replaced under its own name";
    EXPECT_EQ(directory(), std::set<std::string>{"Drevin.pal"});
    // The filler shows how far the load writes. The file now holds one byte, so the other three
    // must keep 0x55.
    std::vector<std::byte> into(4, std::byte{0x55});
    load_image_file("drevin.pal", into);
    EXPECT_EQ(into, (std::vector<std::byte>{std::byte{9}, std::byte{0x55}, std::byte{0x55}, std::byte{0x55}}));
}

TEST_F(FilesTest, ImageLoadChecksLengthNotIdAndStaysInsideTheDestination) {
    // The header promises 5 bytes and 4 follow, so the load is refused instead of giving a partial
    // image.
    write_host_file("SHORT.FNT", std::string("\xfd\0\0\0\0\5\0abcd", 11));
    write_host_file("TINY.FNT", std::string("\xfd\0\0", 3));  // shorter than a header
    // The first byte is 0 rather than FD, but the length of 4 agrees with the data, and this file
    // does load.
    write_host_file("ODD.FNT", std::string("\x00\0\0\0\0\4\0wxyz", 11));
    std::vector<std::byte> into(2);
    EXPECT_EQ(fatal_error_of(machine, [&] { load_image_file("short.fnt", into); }), "Bad file mode");
    EXPECT_EQ(fatal_error_of(machine, [&] { load_image_file("tiny.fnt", into); }), "Bad file mode");
    EXPECT_EQ(fatal_error_of(machine, [&] { load_image_file("gone.fnt", into); }), "File not found");
    // A length larger than the destination fills it and writes nothing past it.
    std::vector<std::byte> guarded(4, std::byte{0x77});
    // The span covers two of the four bytes while the file holds four: 'w' and 'x' go in, and the
    // two bytes behind the span must stay 0x77.
    load_image_file("odd.fnt", std::span(guarded).first(2));
    EXPECT_EQ(guarded, (std::vector<std::byte>{std::byte{'w'}, std::byte{'x'}, std::byte{0x77}, std::byte{0x77}}));
}

TEST(Wildcards, MatchAsDosDoes) {
    ScratchDir dir;
    FakeMachine machine;
    for (const char* name : {"A.SEN", "b.sen", "A.SENX", "README", "ab.s", "ABCDEFGH.TXT", "x.pal"}) {
        write_host_file(name, "");
    }
    struct Case {
        const char* pattern;
        std::set<std::string> found;
    };
    for (const Case& c : std::vector<Case>{
             {"*.sen", {"A.SEN", "B.SEN"}},
             {"*.SEN", {"A.SEN", "B.SEN"}},
             {"*", {"README"}},
             {"*.", {"README"}},
             {"*.*", {"A.SEN", "B.SEN", "README", "AB.S", "ABCDEFGH.TXT", "X.PAL"}},
             {"?.sen", {"A.SEN", "B.SEN"}},
             {"??.*", {"A.SEN", "B.SEN", "AB.S", "X.PAL"}},
             {"a*.s*", {"A.SEN", "AB.S"}},
             {"a*x.sen", {"A.SEN"}},  // after '*' the rest of the name is ignored
             {"*.s", {"AB.S"}},
             {"*.s??", {"A.SEN", "B.SEN", "AB.S"}},
             {"readme", {"README"}},
             {"nothing.*", {}},
             {"../*.*", {}},
         }) {
        std::set<std::string> found;
        FindArea area;
        set_find_area(area);
        // The pattern ends at the zero byte, as DOS strings do, so the "junk" behind it must not
        // affect the match. The explicit length 5 is what keeps the leading zero in the string.
        for (bool more = find_first(std::string(c.pattern) + std::string("\0junk", 5)); more; more = find_next()) {
            found.insert(area.name());
        }
        EXPECT_EQ(found, c.found) << c.pattern;
    }
}

TEST(Find, FindsPlainValidFilesInDirectoryOrderWithSize) {
    ScratchDir dir;
    FakeMachine machine;
    for (const char* name : {"one.pal", "TWO.PAL", "three.pal", ".hidden.pal", "longername.pal", "a b.pal"}) {
        // Each file is as long as its own name, so the size check below can tell whether size and
        // name belong to the same entry: one.pal has 7 bytes.
        write_host_file(name, std::string(std::string_view(name).size(), 'x'));
    }
    fs::create_directory("DIR.PAL");
    std::vector<std::string> expected;
    // The expected order is read from the directory itself, since the host may list the files in
    // any order. Just the three names that fit DOS are kept; the others start with a dot, are too
    // long or contain a space.
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "one.pal" || name == "TWO.PAL" || name == "three.pal") {
            std::string upper = name;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            expected.push_back(upper);
        }
    }
    FindArea area;
    set_find_area(area);
    std::vector<std::string> found;
    for (bool more = find_first("*.PAL"); more; more = find_next()) {
        found.push_back(area.name());
        EXPECT_EQ(area.size(), area.name().size());
        // The name starts at byte 30 of the area and ends with a zero byte; for ONE.PAL that zero
        // is at byte 37.
        EXPECT_EQ(area.bytes[30 + area.name().size()], 0);
    }
    EXPECT_EQ(found, expected);
    // Asking again after the end still gives nothing and does not start the search over.
    EXPECT_FALSE(find_next());
}

TEST(Find, DeleteRemovesMatchesAndTakesOverTheWorkArea) {
    ScratchDir dir;
    FakeMachine machine;
    for (const char* name : {"a.tmp", "B.TMP", "c.tmp", "keep.sen"}) write_host_file(name, "");
    FindArea area;
    set_find_area(area);
    // Starts a walk that still has matches to give, so that the find_next after the delete would
    // succeed if the delete had kept its hands off the search state.
    ASSERT_TRUE(find_first("*.*"));
    delete_file("*.TMP");
    Steps removed = machine.folder->asked();
    // The folder is asked in directory order, which is not fixed. After sorting, the capital B
    // comes before the small letters; the leading '-' marks a delete.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Steps{"-B.TMP", "-a.tmp", "-c.tmp"}));
    EXPECT_EQ(directory(), std::set<std::string>{"keep.sen"});
    EXPECT_FALSE(find_next()) << "the walk in progress is broken by the delete";
    EXPECT_EQ(fatal_error_of(machine, [] { delete_file("*.tmp"); }), "File not found");
    EXPECT_EQ(fatal_error_of(machine, [] { delete_file("../keep.sen"); }), "Path/File access error");
}

// Without a game folder the PC reads but changes nothing.
TEST(Find, AMachineWithoutAFolderChangesNothing) {
    ScratchDir dir;
    // A bare host instead of a FakeMachine, because a FakeMachine would supply a MemoryFolder of
    // its own when the options name none.
    testing::FakeHost host;
    MachineOptions options;
    options.echo_text_to_stdout = false;
    install_host(&host, options);
    write_host_file("KEEP.SEN", "kept");
    const std::byte data[3] = {};
    // An existing file deleted, an existing one replaced and a new one created: without a folder,
    // each must end the run with the fatal error status.
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [] { delete_file("KEEP.SEN"); },
             [&] { save_image_file("KEEP.SEN", data); },
             [&] { save_image_file("NEW.SEN", data); },
         }) {
        ::testing::internal::CaptureStderr();
        const auto end = testing::run_until_end(change);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, 1);
    }
    EXPECT_EQ(directory(), std::set<std::string>{"KEEP.SEN"});
    EXPECT_EQ(host_file("KEEP.SEN"), "kept");
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

using testing::FakeMachine;
using testing::fatal_error_of;
using testing::ScratchDir;

// Runs a whole search and returns names with sizes in the order found; callers that expect several
// entries sort them before comparing.
std::vector<std::pair<std::string, uint32_t>> listing(const std::string& pattern) {
    FindArea area;
    set_find_area(area);
    std::vector<std::pair<std::string, uint32_t>> found;
    for (bool more = find_first(pattern); more; more = find_next()) found.emplace_back(area.name(), area.size());
    return found;
}

// Case twins: every call means the same one, whatever case the program
// gives and whatever order the directory keeps.
TEST(DosNames, CaseTwinsAreOneFileForEveryCall) {
    ScratchDir dir;
    FakeMachine machine;
    // The twins differ in length as well as text, 10 bytes against 5, so a size alone already
    // tells which of the two a call picked. Capitals sort first, which makes A.SEN the one that
    // counts.
    write_host_file("a.sen", "lower twin");
    write_host_file("A.SEN", "UPPER");
    write_host_file("b.Sen", "bb");
    write_host_file("B.sen", "b");
    using Listed = std::vector<std::pair<std::string, uint32_t>>;
    Listed found = listing("*.SEN");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Listed{{"A.SEN", 5}, {"B.SEN", 1}})) << "each DOS name once, with its file's size";
    for (const char* spelling : {"a.sen", "A.SEN", "a.SEN"}) {
        open_file(spelling, FileMode::Input, 1);
        EXPECT_EQ(length_of_file(1), 5) << spelling;
        EXPECT_EQ(read_text_at(1, 1, 5), "UPPER") << spelling;
        close_file(1);
    }
    open_file("b.sen", FileMode::Input, 1);
    // Two bytes are asked for on purpose: B.sen holds one, so the second reads as zero, while
    // b.Sen would have given "bb".
    EXPECT_EQ(read_text_at(1, 1, 2), std::string("b\0", 2)) << "B.sen sorts before b.Sen";
    close_file(1);

    delete_file("a.sen");
    EXPECT_EQ(machine.folder->asked(), Steps{"-A.SEN"}) << "the file every call meant";
    EXPECT_FALSE(fs::exists("A.SEN"));
    EXPECT_EQ(host_file("a.sen"), "lower twin") << "the twin is never deleted with it";
    // The run remembers that this DOS name was deleted. Going by the directory alone, the open
    // would now find a.sen, a file the program never dealt with.
    EXPECT_EQ(fatal_error_of(machine, [] { open_file("A.SEN", FileMode::Input, 1); }), "File not found")
        << "a twin the run never saw does not step into the deleted file's place";
    EXPECT_TRUE(listing("A.*").empty());
    open_file("a.sen", FileMode::Output, 1);
    write_text_at(1, 1, "new");
    close_file(1);
    EXPECT_EQ(machine.folder->asked(), (Steps{"-A.SEN", "A.SEN"})) << "written again under the name that was deleted";
    EXPECT_EQ(host_file("A.SEN"), "new");
    EXPECT_EQ(host_file("a.sen"), "lower twin");
}

// A host name ending in a dot is, to DOS, the name without it, as the
// listing shows it: the name listed opens that file, and a save replaces it.
TEST(DosNames, AHostNameEndingInADotIsTheNameWithoutIt) {
    ScratchDir dir;
    FakeMachine machine;
    write_host_file("LEVEL.", "dotted");
    using Listed = std::vector<std::pair<std::string, uint32_t>>;
    // The pattern "*." matches names without an extension, and LEVEL. counts as one of them.
    EXPECT_EQ(listing("*."), (Listed{{"LEVEL", 6}}));
    open_file("level", FileMode::Input, 1);
    EXPECT_EQ(read_text_at(1, 1, 6), "dotted");
    close_file(1);
    open_file("LEVEL", FileMode::Output, 1);
    write_text_at(1, 1, "new");
    close_file(1);
    EXPECT_EQ(machine.folder->asked(), Steps{"LEVEL."});
    EXPECT_EQ(host_file("LEVEL."), "new");
    EXPECT_EQ(directory(), std::set<std::string>{"LEVEL."});
}

TEST(DosNames, APlainFileWinsOverAFolderOrAFifoOfTheSameName) {
    ScratchDir dir;
    FakeMachine machine;
    fs::create_directory("DREVIN.FNT");
    write_host_file("drevin.fnt", std::string("\xfd\0\0\0\0\1\0z", 8));
    // Opening a FIFO for reading normally blocks until a writer appears, so a call that opened
    // F.SEN before checking what it is would hang the test.
    ASSERT_EQ(::mkfifo("F.SEN", 0644), 0);
    write_host_file("f.sen", "plain");
    std::byte into[1]{};
    load_image_file("DREVIN.FNT", into);
    EXPECT_EQ(into[0], std::byte{'z'});
    open_file("F.SEN", FileMode::Binary, 1);
    EXPECT_EQ(read_text_at(1, 1, 5), "plain");
    close_file(1);
}

TEST(DosNames, WhatIsNoPlainFileIsRefusedWithoutBlocking) {
    ScratchDir dir;
    FakeMachine machine;
    ASSERT_EQ(::mkfifo("FIFO.PAL", 0644), 0);
    // A link to a device that never runs out of zeros: reading it to the end would not finish.
    fs::create_symlink("/dev/zero", "ZERO.PAL");
    fs::create_directory("DIR.PAL");
    for (const char* name : {"FIFO.PAL", "ZERO.PAL", "DIR.PAL"}) {
        // The three modes are tried because each could take its own path: reading, creating when
        // missing, and replacing at close. The refusal has to be the same from all of them.
        for (FileMode mode : {FileMode::Input, FileMode::Binary, FileMode::Output}) {
            EXPECT_EQ(fatal_error_of(machine, [&] { open_file(name, mode, 1); }), "Path/File access error") << name;
        }
        std::byte into[4]{};
        EXPECT_EQ(fatal_error_of(machine, [&] { load_image_file(name, into); }), "Path/File access error") << name;
        EXPECT_EQ(fatal_error_of(machine, [&] { save_image_file(name, into); }), "Path/File access error") << name;
    }
    EXPECT_TRUE(listing("*.PAL").empty());
    EXPECT_TRUE(fs::is_fifo("FIFO.PAL"));
    // The entries themselves must survive too; a save that replaced the link with a plain file
    // would have changed the folder.
    EXPECT_TRUE(fs::is_symlink("ZERO.PAL"));
}

TEST(DosNames, ALinkIsReadOnlyInsideTheFolder) {
    ScratchDir dir;
    FakeMachine machine;
    // Beside the scratch directory, not in it, so that the link really leads out. The process id
    // keeps test runs going on at the same time from sharing the file.
    const fs::path outside = fs::current_path().parent_path() / ("outside-" + std::to_string(::getpid()));
    write_host_file(outside.string(), std::string(100, 'o'));
    fs::create_symlink(outside, "OUT.DAT");
    write_host_file("real.dat", "inside");
    fs::create_symlink("real.dat", "IN.DAT");
    // For reading, a link that leads outside counts as no file at all, whereas the link to
    // real.dat just below opens normally.
    EXPECT_EQ(fatal_error_of(machine, [] { open_file("OUT.DAT", FileMode::Input, 1); }), "File not found");
    open_file("in.dat", FileMode::Input, 1);
    EXPECT_EQ(read_text_at(1, 1, 6), "inside");
    close_file(1);
    // A record written onto the outside link: a plain file of the record alone.
    open_file("OUT.DAT", FileMode::Random, 1, 4);
    // The 100 bytes behind the link do not count: the name is treated as new, and the commit below
    // puts a plain file in the link's place.
    EXPECT_EQ(length_of_file(1), 0);
    write_text_at(1, 1, "rec!");
    close_file(1);
    ASSERT_EQ(machine.folder->changes.size(), 1u);
    EXPECT_EQ(machine.folder->changes[0].steps, (Steps{"length 4", "write 0 4"})) << "nothing read through the link";
    EXPECT_EQ(machine.folder->changes[0].mode, std::nullopt) << "the permissions of a new file";
    EXPECT_FALSE(fs::is_symlink("OUT.DAT"));
    EXPECT_EQ(host_file("OUT.DAT"), "rec!");
    EXPECT_EQ(host_file(outside.string()), std::string(100, 'o'));
    // This file lies outside the scratch directory, whose destructor would not remove it.
    fs::remove(outside);
}

TEST(LongFiles, OnlyTheBytesAskedForAreReadAndHolesStayHoles) {
    ScratchDir dir;
    FakeMachine machine;
    constexpr off_t kGiB = 1024L * 1024 * 1024;
    write_host_file("BIG.SEN", "head");
    // Growing a file with truncate leaves a hole, which reads as zeros but takes up almost no disk
    // space, so the test can afford a gigabyte.
    ASSERT_EQ(::truncate("BIG.SEN", kGiB), 0);
    open_file("big.sen", FileMode::Binary, 1);
    EXPECT_EQ(length_of_file(1), kGiB);
    EXPECT_EQ(read_text_at(1, 1, 6), std::string("head\0\0", 6));
    // Position 3 is offset 2, so "head" becomes "held" and the commit holds a write of 2 bytes at
    // offset 2.
    write_text_at(1, 3, "ld");
    close_file(1);
    // The old bytes as a copy the folder makes, never read by the PC.
    ASSERT_EQ(machine.folder->changes.size(), 1u);
    EXPECT_EQ(machine.folder->changes[0].steps,
              (Steps{"copy " + std::to_string(kGiB), "length " + std::to_string(kGiB), "write 2 2"}));
    struct stat info {};
    ASSERT_EQ(::stat("BIG.SEN", &info), 0);
    EXPECT_EQ(info.st_size, kGiB) << "every byte kept";
    // st_blocks counts units of 512 bytes. The bound is 64 MiB for a file of 1 GiB, which a copy
    // that wrote the zeros out would exceed by far.
    EXPECT_LT(info.st_blocks * 512, 64L * 1024 * 1024) << "the holes were not written out";
    open_file("BIG.SEN", FileMode::Input, 1);
    EXPECT_EQ(read_text_at(1, 1, 4), "held");
    close_file(1);

    // Too long for DOS's lengths: refused, never taken for short or empty.
    ASSERT_EQ(::truncate("BIG.SEN", 4 * kGiB), 0);
    EXPECT_EQ(fatal_error_of(machine, [] { open_file("BIG.SEN", FileMode::Binary, 1); }), "Path/File access error");
    std::byte into[4]{};
    EXPECT_EQ(fatal_error_of(machine, [&] { load_image_file("BIG.SEN", into); }), "Path/File access error");
    EXPECT_EQ(listing("BIG.SEN").at(0).second, UINT32_MAX) << "the size field shows no short length";
    ASSERT_EQ(::stat("BIG.SEN", &info), 0);
    EXPECT_EQ(info.st_size, 4 * kGiB);
}

TEST(EmptyFiles, AnOpenOfANewNameLeavesNoEmptyFileBehindADelete) {
    ScratchDir dir;
    FakeMachine machine;
    open_file("NEW.SEN", FileMode::Binary, 1);
    close_file(1);
    EXPECT_FALSE(fs::exists("NEW.SEN"));
    // Nothing is on disk yet, but the run has to see the file it created, with length 0, in
    // searches as well as in the open that follows.
    EXPECT_EQ(listing("*.SEN"), (std::vector<std::pair<std::string, uint32_t>>{{"NEW.SEN", 0}}));
    open_file("new.sen", FileMode::Input, 1);
    EXPECT_EQ(length_of_file(1), 0);
    close_file(1);
    // Drops a file that exists only inside the run, so the close of all files below must not
    // create it after all.
    delete_file("NEW.SEN");
    EXPECT_EQ(fatal_error_of(machine, [] { delete_file("NEW.SEN"); }), "File not found");
    close_all_files();
    EXPECT_TRUE(machine.folder->changes.empty()) << "a file the disk never had is not removed from it";
    EXPECT_TRUE(directory().empty());
}

// Every descriptor of ours closes on exec: the program run in place of
// ours gets none of them.
TEST(Descriptors, OpenFilesCloseOnExec) {
    ScratchDir dir;
    FakeMachine machine;
    write_host_file("KEEP.DAT", "bytes");
    open_file("KEEP.DAT", FileMode::Binary, 1);
    int ours = 0;
    // Linux lists the process's open descriptors here as links named by number, which finds the
    // descriptor without asking the PC for it.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        // A descriptor may be gone by the time its link is read, as the list changes while it is
        // walked; such an entry is skipped, not counted as a failure.
        if (ec || target.filename() != "KEEP.DAT") continue;
        ++ours;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    // Without this count the test would also pass if the loop had found no descriptor to check.
    EXPECT_EQ(ours, 1);
    close_file(1);
}

}  // namespace
}  // namespace pc
