// Whatever the game folder holds: files of an unexpected kind or size (huge
// sparse files, FIFOs, links to devices and out of the folder, case twins,
// folders in a file's place). Each row runs the built program as a process
// in a real folder, under a 256 MB memory ceiling and a time guard, and
// checks its exit status, the report in its log, and that every file it was
// not asked to change is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "support/support_files.h"

// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define DREVIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DREVIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef DREVIN_ADDRESS_SANITIZER
// Defined as 0 or 1 on every path, so a plain #if can test it below. It decides whether the child
// process gets an address space limit.
#define DREVIN_ADDRESS_SANITIZER 0
#endif

namespace {

namespace fs = std::filesystem;

// Used twice: as the address space limit of the child, and as the bound on its peak resident
// memory afterwards. The second check also applies in address sanitizer builds, where the first is
// left out.
constexpr long kMemoryCeiling = 256L * 1024 * 1024;
constexpr auto kTimeGuard = std::chrono::seconds(60);  // a hang, not a speed test
// The constants are long so that products such as 4 * kGiB (4294967296) don't overflow a 32-bit
// int.
constexpr int64_t kGiB = 1024L * 1024 * 1024;

// What one run left behind. After a kill at the time guard, run() returns early, so the other
// fields keep their empty defaults and no log line can be found.
struct Ran {
    int status = -1;      // the exit status; -1 when it had to be killed
    long peak_bytes = 0;  // resident, at its highest
    std::vector<std::string> log;
    std::string err;
    // Matches a whole line exactly; log_contains below accepts the text anywhere within a line.
    bool logged(const std::string& line) const { return std::count(log.begin(), log.end(), line) > 0; }
    bool log_contains(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
    }
};

// What an entry of the folder is, enough to tell any change: its kind,
// identity and times, and the bytes of a small regular file or a link's
// target.
struct Print {
    // Holds the file type bits as well as the permissions, so a link replaced by a regular file,
    // or a chmod, counts as a change.
    mode_t mode = 0;
    ino_t ino = 0;
    off_t size = 0;
    // Access time is left out on purpose of comparison: reading a file for its fingerprint may
    // move it, while the modification time stays.
    int64_t mtime_ns = 0;
    // Stays empty for folders, FIFOs and regular files over 1 MiB; for those a change must show in
    // the other fields.
    std::string content;
    bool operator==(const Print&) const = default;
};

// Gives an empty string when the file can't be opened, so a missing file and an empty one look
// alike here. Opening a FIFO with no writer would block, so callers must know the kind of file
// first.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Covers the top level of the folder, dot files included, and doesn't descend into subfolders. The
// map is keyed by the exact spelling, so A.SEN and a.sen are separate entries.
std::map<std::string, Print> fingerprint(const fs::path& dir) {
    std::map<std::string, Print> prints;
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat info {};
        const fs::path& path = entry.path();
        // lstat describes a link itself instead of what it points to, so a link to a device or out
        // of the folder is recorded without touching its target.
        if (::lstat(path.c_str(), &info) != 0) continue;
        Print p{
            info.st_mode, info.st_ino, info.st_size, info.st_mtim.tv_sec * 1'000'000'000L + info.st_mtim.tv_nsec, {}};
        // The limit is 1 MiB, since the shift binds tighter than the comparison. A sparse file of
        // 1 GiB would otherwise be read into the test's own memory as zeros.
        if (S_ISREG(info.st_mode) && info.st_size <= 1 << 20) p.content = slurp(path);  // never a FIFO
        if (S_ISLNK(info.st_mode)) p.content = fs::read_symlink(path).string();
        prints[path.filename().string()] = p;
    }
    return prints;
}

std::size_t kPellicorSize() { return support::kPellicorSize; }

// Pads with '#' so that the result, closing newline included, is exactly size bytes. With size 10
// and a text of 4, the loop stops at 9 characters, the resize changes nothing and the newline
// makes 10. A longer text is cut; size must be at least 1, or size - 1 wraps round. After a
// newline in a shell script the filler is a comment line.
std::string padded_to(std::string text, std::size_t size) {
    while (text.size() + 2 <= size) text += "#";
    text.resize(size - 1, '#');
    return text + "\n";
}

// Declared ahead because the two types need each other: Row holds functions that take the fixture,
// and the fixture is parameterised by Row.
class FolderKinds;

// One case of the table. The test calls prepare, takes the fingerprint, runs the program, compares
// the folder and calls check last, so whatever prepare does belongs to the starting state.
struct Row {
    const char* name;
    // Names both the subfolder of the build folder and the executable inside it.
    const char* program;
    std::function<void(FolderKinds&)> prepare;
    std::string script;
    int status;
    std::string logged;                // a log line the run must have (empty: no check)
    // A name listed here may be changed, removed or newly created without failing the comparison;
    // where one particular outcome is required, check must test it.
    std::set<std::string> may_change;  // every other entry stays exactly as it was
    std::function<void(FolderKinds&, const Ran&)> check = nullptr;
    std::vector<std::string> options = {};  // host options beyond --headless, --script and --log
    bool backups = false;                   // the run keeps backups in io/kept
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Each row gets its own folder tree: game_ is the folder the program runs in, io_ holds the
// script, log, output and backups. Keeping them apart means that the test's own files don't show
// up in the fingerprints.
class FolderKinds : public ::testing::TestWithParam<Row> {
public:
    void SetUp() override {
        const char* build = std::getenv("DREVIN_BUILD_DIR");
        if (!build) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)";
        // Should be an absolute path: the child changes into the game folder before it executes
        // the program, and a relative path would then be looked up from there.
        build_ = build;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps simultaneous runs apart. The name of a parameterised test contains
        // a slash, so this path spans two folder levels, both made by create_directories.
        base_ = fs::temp_directory_path() /
                ("folder_kinds_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        game_ = base_ / "game";
        io_ = base_ / "io";
        fs::create_directories(io_);
        std::ostringstream report;
        // A fatal failure in SetUp keeps the test body from running, so no row is judged on a
        // half-filled folder.
        ASSERT_EQ(support::install_support_files(game_.string(), report), 0) << report.str();
    }
    void TearDown() override {
        // Closing the descriptor ends the lock taken in hold_locked.
        for (int fd : held_) ::close(fd);
        // TearDown also runs after a skip in SetUp, when base_ is still empty.
        if (!base_.empty()) fs::remove_all(base_);
    }

    // The program, headless, in the game folder: stdin from /dev/null, no
    // descriptor of ours but the standard three, the memory ceiling where
    // the build allows one (the address sanitizer needs far more address
    // space than it uses), killed at the time guard.
    Ran run(const std::string& program, const std::string& script, std::vector<std::string> extra = {}) {
        const fs::path script_path = io_ / "steps.txt", log_path = io_ / "events.log", err_path = io_ / "stderr.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the program can read it.
        std::ofstream(script_path) << script;
        // Without this, a second run in the same test that wrote no log would be judged by the log
        // of the first.
        fs::remove(log_path);
        const std::string exe = (build_ / program / program).string();
        std::vector<std::string> args = {exe,     "--headless",     "--script", script_path.string(),
                                         "--log", log_path.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go away before the
        // exec. Building it before the fork also leaves the child with little more than system
        // calls to make.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        if (pid == 0) {
            // 120 says that the folder could not be entered, 121 below that the exec failed. _exit
            // leaves without running the exit handlers or flushing the buffers inherited from the
            // test process.
            if (::chdir(game_.c_str()) != 0) ::_exit(120);
            const int in = ::open("/dev/null", O_RDONLY);
            // Standard output and standard error both go to this file, so Ran::err holds the two
            // together; the no-mouse row relies on that when it compares the printed screen.
            const int out = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::close_range(3, ~0U, 0);
#if !DREVIN_ADDRESS_SANITIZER
            // Set in the child, so the test process keeps its own limit, and inherited across the
            // exec. Soft and hard limit are equal, so an unprivileged program can't raise it
            // again. It bounds address space, so even mapping a 1 GiB file whole would fail.
            const rlimit limit{static_cast<rlim_t>(kMemoryCeiling), static_cast<rlim_t>(kMemoryCeiling)};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            ::execv(exe.c_str(), argv.data());
            ::_exit(121);
        }
        Ran ran;
        const auto deadline = std::chrono::steady_clock::now() + kTimeGuard;
        int wait_status = 0;
        rusage usage{};
        for (;;) {
            // WNOHANG makes the call return 0 while the child still runs, which lets the loop look
            // at the deadline. wait4 also delivers the resource usage of this one child.
            const pid_t done = ::wait4(pid, &wait_status, WNOHANG, &usage);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::wait4(pid, &wait_status, 0, &usage);
                ADD_FAILURE() << program << " did not end within " << kTimeGuard.count() << " s";
                // No row expects -1, so the status check in the test fails as well. The blocking
                // wait above has already reaped the killed child.
                ran.status = -1;
                return ran;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Death by a signal becomes 128 plus its number, as in a shell: a segmentation fault,
        // signal 11, gives 139 and can't pass for the expected 0 or 1.
        ran.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
        // Linux reports ru_maxrss in KiB, so 262144 would be exactly the ceiling of 256 MiB.
        ran.peak_bytes = usage.ru_maxrss * 1024L;
        std::ifstream log(log_path);
        // If the program wrote no log, the stream fails to open and the list stays empty.
        for (std::string line; std::getline(log, line);) ran.log.push_back(line);
        ran.err = slurp(err_path);
        EXPECT_LT(ran.peak_bytes, kMemoryCeiling) << program;
        // These two texts mark reports of the undefined behaviour and address sanitizers, which
        // may appear without changing the exit status.
        EXPECT_EQ(ran.err.find("runtime error"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find("Sanitizer"), std::string::npos) << ran.err;
        return ran;
    }

    fs::path at(const std::string& name) const { return game_ / name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    // Makes a file of the given length without writing its bytes: truncate extends the empty file,
    // and the gap reads as zeros. An existing file of that name loses its content first.
    void sparse(const std::string& name, int64_t size) const {
        write(name, "");
        ASSERT_EQ(::truncate(at(name).c_str(), size), 0);
    }
    // mkfifo fails if the name is taken, as does making a link, so rows that put either in the
    // place of a support file remove or rename that file first.
    void fifo(const std::string& name) const { ASSERT_EQ(::mkfifo(at(name).c_str(), 0644), 0); }
    // The link's own name comes first here, the reverse of create_symlink. A relative target is
    // resolved from the game folder, where the link lies.
    void link(const std::string& name, const std::string& target) const { fs::create_symlink(target, at(name)); }
    std::string palette() const { return slurp(at("DREVIN.PAL")); }
    std::string font() const { return slurp(at("DREVIN.FNT")); }
    // Moves a support file to another spelling of its name.
    void respell(const std::string& from, const std::string& to) const { fs::rename(at(from), at(to)); }
    // A file last changed long before the run starts.
    void write_old(const std::string& name, const std::string& bytes) const {
        write(name, bytes);
        // The two entries are access and modification time. They have to be set after the write,
        // which would otherwise bring the modification time back to now.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, at(name).c_str(), old, 0);
    }
    // Held locked by this process, as a writer holds its temporary while it
    // saves, until the test ends.
    void hold_locked(const std::string& name) {
        // The lock belongs to the open file description, not to the process alone. The child's
        // inherited copy is closed before it runs, and that doesn't release the lock while this
        // process keeps its descriptor open.
        const int fd = ::open(at(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        held_.push_back(fd);
    }

    // The inode a file had before the run.
    ino_t inode_of(const std::string& name) const {
        // Follows links, unlike the lstat in fingerprint, and gives 0 when the file is missing.
        struct stat info {};
        return ::stat(at(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }

    fs::path build_, base_, game_, io_;
    // Carries a value from a row's prepare to its check, which share nothing but the fixture.
    ino_t noted_inode_ = 0;
    std::vector<int> held_;
};

// ------------------------------------------------------------ scripts ----

const std::string kTitle = "key a\n";  // Tavorin's title ends at any key
const std::string kF10 = "key F10\n";
const std::string kTavorinOpen = "key Esc\nkey Enter\nkey Enter\n";  // Open, the first listed file
// Two steps down in the menu whose first entry is Open; the save under a new name below takes
// three.
const std::string kTavorinSave = "key Esc\nkey Down\nkey Down\nkey Enter\n";

std::string tavorin_save_as(const std::string& name) {
    // The name is typed without its extension: "BIG" leads to BIG.SEN in the rows.
    return "key Esc\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 50\ntext " + name + "\nkey Enter\n";
}

const std::string kKolvaneTitle = "key Space\n";
// The click lands 5 below the given row: kolvane_choose(10) clicks at 300 15 and
// kolvane_choose(30) at 300 35. The second click carries no coordinates.
std::string kolvane_choose(int row) {
    const std::string at = "300 " + std::to_string(row + 5);
    return "click right " + at + "\nclick right\n";
}
const std::string kKolvaneLoad = kolvane_choose(10) + "click left 188 20\n";  // ok: the first listed
std::string kolvane_save_as(const std::string& name) { return kolvane_choose(30) + "text " + name + "\nkey Enter\n"; }
const std::string kKolvaneQuit = "click right 300 145\nclick left\n";
const std::string kDeclined = "key n\nwait 2100\n";  // no to the overwrite question, past the message

// The rows that expect this log line also expect exit status 1.
constexpr const char* kPathError = "error Path/File access error";

// Kolvane's no-mouse screen on standard output, not a terminal.
const std::string kNoMouseText =
    "The mouse was not detected.\n"
    "This program reqiures that a mouse is present and a  \n"
    "mouse driver installed. \n"
    "If you have a mouse present and the mouse driver is \n"
    "installed , then you may have mouse or driver that  \n"
    "is not compatable with this program.\n"
    "If you are trying to start this program from windows ,\n"
    "exit windows and start form the dos prompt.\n"
    "Press any key to quit\n"
    "                     \n";

// ------------------------------------------------------------- the rows ----

TEST_P(FolderKinds, RunsToItsEndAndChangesOnlyWhatItShould) {
    const Row& row = GetParam();
    // Must come before the fingerprint, or the prepared files would count as changes made by the
    // program. A failed ASSERT inside a helper ends that helper alone, and the run still takes
    // place.
    if (row.prepare) row.prepare(*this);
    const auto before = fingerprint(game_);
    std::vector<std::string> extra = row.options;
    if (row.backups) {
        extra.push_back("--backups");
        extra.push_back((io_ / "kept").string());
    }
    const Ran ran = run(row.program, row.script, extra);
    EXPECT_EQ(ran.status, row.status) << ran.err;
    if (!row.logged.empty()) {
        EXPECT_TRUE(ran.logged(row.logged)) << "no \"" << row.logged << "\" in the log";
    }
    const auto after = fingerprint(game_);
    for (const auto& [name, print] : before) {
        // Skipped before the lookup, so a listed file may also be gone.
        if (row.may_change.count(name)) continue;
        const auto it = after.find(name);
        if (it == after.end()) {
            ADD_FAILURE() << name << " was removed";
        } else {
            EXPECT_TRUE(it->second == print) << name << " changed";
        }
    }
    // The loop above goes by the old names and can't see additions; this one reports entries that
    // the run created.
    for (const auto& [name, print] : after) {
        if (!before.count(name) && !row.may_change.count(name)) ADD_FAILURE() << name << " appeared";
    }
    if (row.check) row.check(*this, ran);
}

// A scenario of 1092 bytes, the size the rows expect after a save. Its first byte is 1, which
// tells it from the twins filled with 7.
std::string scenario_bytes() {
    std::string bytes(1092, '\0');
    bytes[0] = 1;
    return bytes;
}

std::vector<Row> rows() {
    using F = FolderKinds;
    const std::set<std::string> record = {"Tolmere.dat"};  // Kolvane writes it at every start
    // Takes the set by value, so each row gets its own set with the record added to it.
    auto with_record = [&](std::set<std::string> names) {
        names.insert("Tolmere.dat");
        return names;
    };
    return {
        // A file of 1 GiB: only the bytes asked for are read.
        {"TavorinOpensAHugeScenario",
         "tavorin",
         [](F& f) { f.sparse("BIG.SEN", kGiB); },
         kTitle + kTavorinOpen + kF10,
         0,
         "exit 0",
         {}},
        {"TavorinAsksBeforeReplacingAHugeScenario",
         "tavorin",
         [](F& f) { f.sparse("BIG.SEN", kGiB); },
         kTitle + tavorin_save_as("BIG") + kDeclined + kF10,
         0,
         "tone 1000 1",
         {}},
        {"KolvaneAsksBeforeReplacingAHugePalette", "kolvane", [](F& f) { f.sparse("BIG.PAL", kGiB); },
         kKolvaneTitle + kolvane_save_as("BIG") + kDeclined + kKolvaneQuit, 0, "tone 1000 1", record},
        // Over 64 MiB and replaced: the backup is the old file itself, hard
        // linked into the backup folder, no byte copied.
        {"TavorinKeepsABackupOfAReplacedScenarioOver64MiB",
         "tavorin",
         [](F& f) {
             // 65 MiB, 68157440 bytes, lies just over the 64 MiB boundary this row is about.
             f.sparse("BIG.SEN", 65L * 1024 * 1024);
             f.noted_inode_ = f.inode_of("BIG.SEN");
         },
         kTitle + tavorin_save_as("BIG") + "key y\n" + kF10,
         0,
         "exit 0",
         {"BIG.SEN"},
         [](F& f, const Ran& r) {
             EXPECT_EQ(fs::file_size(f.at("BIG.SEN")), 1092u);
             int versions = 0;
             for (const auto& entry : fs::recursive_directory_iterator(f.io_ / "kept")) {
                 struct stat info {};
                 if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
                 // A file of this name in the backup tree is not counted as a version.
                 if (entry.path().filename() == "folder") continue;
                 ++versions;
                 EXPECT_EQ(info.st_ino, f.noted_inode_) << "a copy, not the old file";
                 // One link means that the backup is the last name of the old file: BIG.SEN in the
                 // game folder is a different file by now.
                 EXPECT_EQ(info.st_nlink, 1u);
                 EXPECT_EQ(info.st_size, 65L * 1024 * 1024);
             }
             EXPECT_EQ(versions, 1) << r.err;
         },
         {},
         true},
        // Larger than DOS can address: never taken for a short or empty file.
        {"KolvaneRefusesAPaletteTooLongForDos", "kolvane",
         [](F& f) {
             fs::remove(f.at("DREVIN.PAL"));
             // Exactly 2 to the power of 32, so a length cut to 32 bits would be 0 and the palette
             // would look empty. Kolvane deletes empty palettes, as a later row shows; here
             // DREVIN.PAL is not in may_change and has to survive.
             f.sparse("DREVIN.PAL", 4 * kGiB);
         },
         kKolvaneTitle, 1, kPathError, record},
        {"TavorinCallsAPaletteOfFourGiBAndMoreCorrupt",
         "tavorin",
         [](F& f) {
             fs::remove(f.at("DREVIN.PAL"));
             f.sparse("DREVIN.PAL", 4 * kGiB + 876);  // its low 32 bits say 876
         },
         kTitle,
         0,
         "",
         {},
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is corrupt")); }},
        {"TavorinRefusesToOverwriteAScenarioTooLongForDos",
         "tavorin",
         [](F& f) { f.sparse("BIG.SEN", 2 * kGiB); },
         kTitle + tavorin_save_as("BIG") + "key y\n" + kF10,
         1,
         kPathError,
         {}},
        // Not plain files: refused at once, never blocking.
        {"TavorinRefusesALinkToADevice",
         "tavorin",
         [](F& f) { f.link("Z.SEN", "/dev/zero"); },
         kTitle + tavorin_save_as("Z") + kF10,
         1,
         kPathError,
         {}},
        {"KolvaneRefusesAPaletteLinkedToADevice", "kolvane",
         [](F& f) {
             // The real palette has to go first, since a link can't be made over an existing name.
             fs::remove(f.at("DREVIN.PAL"));
             f.link("DREVIN.PAL", "/dev/zero");
         },
         kKolvaneTitle, 1, kPathError, record},
        {"TavorinRefusesAFifo",
         "tavorin",
         [](F& f) { f.fifo("F.SEN"); },
         kTitle + tavorin_save_as("F") + kF10,
         1,
         kPathError,
         {}},
        {"TavorinListsNoFifo",
         "tavorin",
         [](F& f) {
             // F.SEN would sort ahead of LEVEL.SEN, so if the FIFO were listed, opening the first
             // file would pick it and the save would not go to LEVEL.SEN.
             f.fifo("F.SEN");
             f.write("LEVEL.SEN", scenario_bytes());
         },
         kTitle + kTavorinOpen + kTavorinSave + kF10,
         0,
         "exit 0",
         {"LEVEL.SEN"},
         [](F& f, const Ran&) { EXPECT_EQ(slurp(f.at("LEVEL.SEN")).size(), 1092u) << "the Open took LEVEL.SEN"; }},
        {"KolvaneRefusesAFifoOnSaveAs", "kolvane", [](F& f) { f.fifo("FIFO.PAL"); },
         kKolvaneTitle + kolvane_save_as("FIFO"), 1, kPathError, record},
        {"KolvaneRefusesAFifoAtStartUp", "kolvane",
         [](F& f) {
             fs::remove(f.at("DREVIN.PAL"));
             f.fifo("DREVIN.PAL");
         },
         kKolvaneTitle, 1, kPathError, record},
        {"TavorinTakesAFifoPaletteForMissing",
         "tavorin",
         [](F& f) {
             fs::remove(f.at("DREVIN.PAL"));
             // With the upper-case file removed, this lower-case FIFO is the one remaining
             // candidate for the palette.
             f.fifo("drevin.pal");
         },
         kTitle,
         0,
         "",
         {},
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is missing")); }},
        // Case twins: one DOS name, one host file, the same for every caller.
        {"TavorinOpensAndSavesOneOfTwoTwins",
         "tavorin",
         [](F& f) {
             f.write("A.SEN", scenario_bytes());
             // The twins differ in every byte, so the saved file shows which one was opened. This
             // one is not in may_change and must stay untouched. The row needs a file system that
             // tells case apart.
             f.write("a.sen", std::string(1092, '\x07'));
         },
         kTitle + kTavorinOpen + kTavorinSave + kF10,
         0,
         "exit 0",
         {"A.SEN"},
         [](F& f, const Ran&) {
             const std::string saved = slurp(f.at("A.SEN"));
             ASSERT_EQ(saved.size(), 1092u);
             EXPECT_EQ(saved[0], 1) << "the save wrote the twin that was opened";
         }},
        {"TavorinChecksThePaletteItLoads",
         "tavorin",
         [](F& f) {
             // Read before the next line overwrites the file it comes from.
             const std::string good = f.palette();
             // The cut palette has the upper-case name and the whole one the lower-case name.
             // Expecting "corrupt" pins down that the upper-case twin is used, with no quiet
             // switch to the good one; the next row swaps the roles.
             f.write("DREVIN.PAL", good.substr(0, 100));
             f.write("drevin.pal", good);
         },
         kTitle,
         0,
         "",
         {},
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is corrupt")); }},
        {"TavorinLoadsThePaletteItChecked",
         "tavorin",
         [](F& f) { f.write("drevin.pal", f.palette().substr(0, 100)); },
         kTitle + kF10,
         0,
         "exit 0",
         {}},
        {"TavorinLoadsTheFontItChecked",
         "tavorin",
         [](F& f) { f.write("drevin.fnt", f.font().substr(0, 9)); },
         kTitle + kF10,
         0,
         "exit 0",
         {}},
        {"KolvaneChecksTheFontItLoads", "kolvane",
         [](F& f) {
             const std::string good = f.font();
             f.write("DREVIN.FNT", good.substr(0, 9));
             f.write("drevin.fnt", good);
         },
         kKolvaneTitle, 0, "", record,
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is corrupt")); }},
        {"KolvaneDeletesOnlyTheEmptyTwinAtStartUp", "kolvane",
         [](F& f) {
             const std::string good = f.palette();
             f.write("DREVIN.PAL", "");
             // Holds a whole palette but is missing from may_change: deleting the empty twin must
             // not take this one along.
             f.write("drevin.pal", good);
         },
         kKolvaneTitle + kKolvaneQuit, 0, "print 1 1 3 \"System.pal\"", with_record({"DREVIN.PAL"}),
         [](F& f, const Ran&) { EXPECT_FALSE(fs::exists(f.at("DREVIN.PAL"))); }},
        {"KolvaneLoadDeletesOnlyTheEmptyTwin", "kolvane",
         [](F& f) {
             f.write("empty.pal", f.palette());
             f.write("EMPTY.PAL", "");
             // Leaves the pair of twins as the palettes to choose from, since the script loads the
             // first one listed.
             fs::remove(f.at("DREVIN.PAL"));
         },
         kKolvaneTitle + kKolvaneLoad + kKolvaneQuit, 0, "print 1 1 3 \"System.pal\"", with_record({"EMPTY.PAL"}),
         [](F& f, const Ran&) { EXPECT_FALSE(fs::exists(f.at("EMPTY.PAL"))); }},
        {"TavorinAsksWhenTheTwinItWouldReplaceHoldsData",
         "tavorin",
         [](F& f) {
             f.write("AB.SEN", scenario_bytes());
             // The empty twin must not hide the one with data: the tone shows that the question
             // came up, and after the answer no both files must be as they were.
             f.write("ab.sen", "");
         },
         kTitle + tavorin_save_as("AB") + kDeclined + kF10,
         0,
         "tone 1000 1",
         {}},
        {"TavorinSavesBesideATwinHoldingData",
         "tavorin",
         [](F& f) {
             f.write("AB.SEN", "");
             f.write("ab.sen", std::string(1092, '\x07'));
         },
         kTitle + tavorin_save_as("AB") + kF10,
         0,
         "exit 0",
         {"AB.SEN"},
         [](F& f, const Ran& r) {
             // The tone goes with the overwrite question, so its absence shows that the save went
             // ahead without asking.
             EXPECT_FALSE(r.logged("tone 1000 1")) << "nothing that holds data is replaced";
             EXPECT_EQ(slurp(f.at("AB.SEN")).size(), 1092u);
         }},
        // A folder in a file's place.
        {"TavorinTakesThePlainFontBesideAFolder",
         "tavorin",
         [](F& f) {
             // The rename frees the upper-case name for the folder made next, so the order
             // matters.
             f.respell("DREVIN.FNT", "drevin.fnt");
             fs::create_directory(f.at("DREVIN.FNT"));
         },
         kTitle + kF10,
         0,
         "exit 0",
         {}},
        {"KolvaneTakesThePlainPaletteBesideAFolder", "kolvane",
         [](F& f) {
             f.respell("DREVIN.PAL", "drevin.pal");
             fs::create_directory(f.at("DREVIN.PAL"));
         },
         kKolvaneTitle + kKolvaneQuit, 0, "print 1 1 24 \"DREVIN.PAL\"", record},
        {"KolvaneTakesAFontFolderForMissing",
         "kolvane",
         [](F& f) {
             fs::remove(f.at("DREVIN.FNT"));
             fs::create_directory(f.at("DREVIN.FNT"));
         },
         kKolvaneTitle,
         0,
         "",
         {},
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is missing")); }},
        // Links out of the folder are not read through.
        {"KolvaneReplacesARecordLinkedOutOfTheFolder", "kolvane",
         [](F& f) {
             std::ofstream(f.io_ / "outside.txt") << std::string(200, 'o');
             f.link("Tolmere.dat", (f.io_ / "outside.txt").string());
         },
         kKolvaneTitle + kKolvaneQuit, 0, "exit 0", record,
         [](F& f, const Ran&) {
             // symlink_status doesn't follow links, so this fails if the name is still a link,
             // even one to a regular file.
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.at("Tolmere.dat"))));
             EXPECT_EQ(slurp(f.at("Tolmere.dat")).size(), 84u) << "no byte of the outside file copied in";
             EXPECT_EQ(slurp(f.io_ / "outside.txt"), std::string(200, 'o'));
         }},
        {"TavorinTakesAPaletteLinkedOutOfTheFolderForMissing",
         "tavorin",
         [](F& f) {
             // The name is joined to the game folder, so "../io/" moves the palette out beside it,
             // and the link then points to a whole and valid file. It is refused for where it
             // lies, not for what it holds.
             f.respell("DREVIN.PAL", "../io/real.pal");
             f.link("DREVIN.PAL", (f.io_ / "real.pal").string());
         },
         kTitle,
         0,
         "",
         {},
         [](F&, const Ran& r) { EXPECT_TRUE(r.log_contains("support file is missing")); }},
        {"TavorinReadsThroughALinkInsideTheFolder",
         "tavorin",
         [](F& f) {
             f.respell("DREVIN.PAL", "GAME.PAL");
             // A relative target, so the link stays within the game folder; compare the row
             // before, where the same kind of link leads outside.
             f.link("DREVIN.PAL", "GAME.PAL");
         },
         kTitle + kF10,
         0,
         "exit 0",
         {}},
        // Kolvane's load only reads.
        {"KolvaneViewsAReadOnlyPalette", "kolvane", [](F& f) { ::chmod(f.at("DREVIN.PAL").c_str(), 0444); },
         kKolvaneTitle + kKolvaneQuit, 0, "print 1 1 24 \"DREVIN.PAL\"", record},
        {"KolvaneCannotSaveOntoAReadOnlyPalette", "kolvane", [](F& f) { ::chmod(f.at("DREVIN.PAL").c_str(), 0444); },
         kKolvaneTitle + kolvane_choose(60) + kolvane_choose(20), 1, kPathError, record},
        // Stale temporary files of ours go; anyone else's stay.
        {"StaleTemporariesOfOursGoAtStart",
         "tavorin",
         [](F& f) {
             // The first two have "drevin-" before their last six characters and should go. The
             // third lacks it and is not in may_change, so its removal would fail the row.
             for (const char* name : {".LEVEL.SEN.drevin-a1B2c3", ".DREVIN.PAL.drevin-zzzzzz", ".LEVEL.SEN.x1y2z3"}) {
                 f.write(name, "half");
                 const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
                 ::utimensat(AT_FDCWD, f.at(name).c_str(), old, 0);
             }
         },
         kTitle + kF10,
         0,
         "exit 0",
         {".LEVEL.SEN.drevin-a1B2c3", ".DREVIN.PAL.drevin-zzzzzz"},
         [](F& f, const Ran&) {
             EXPECT_FALSE(fs::exists(f.at(".LEVEL.SEN.drevin-a1B2c3")));
             EXPECT_FALSE(fs::exists(f.at(".DREVIN.PAL.drevin-zzzzzz")));
         }},
        // A second start while another editor saves: its temporary is locked
        // and stays; an unlocked one of the same age was left by a killed run.
        {"ConcurrentStartLeavesASaveInProgress",
         "tavorin",
         [](F& f) {
             f.write_old(".LEVEL.SEN.drevin-live01", "half");
             f.hold_locked(".LEVEL.SEN.drevin-live01");
             // Same age and form of name as the file above; the lock is the one difference that
             // can decide which stays. The lock is taken after the write because the file must
             // exist to be opened.
             f.write_old(".LEVEL.SEN.drevin-dead01", "half");
         },
         kTitle + kF10,
         0,
         "exit 0",
         {".LEVEL.SEN.drevin-dead01"},
         [](F& f, const Ran&) {
             EXPECT_EQ(slurp(f.at(".LEVEL.SEN.drevin-live01")), "half");
             EXPECT_FALSE(fs::exists(f.at(".LEVEL.SEN.drevin-dead01")));
         }},
        // The folder's pellicor.com is never run, whatever it holds: the PC
        // restores the mode itself, and the run ends as with our own.
        {"KolvaneNeverRunsTheFoldersPellicor",
         "kolvane",
         [](F& f) {
             // Padded to the size of the real pellicor.com, so size alone can't give it away. If
             // it were run it would leave ran.txt in the game folder and end with 7.
             f.write("pellicor.com", padded_to("#!/bin/sh\necho ran > ran.txt\nexit 7\n", kPellicorSize()));
             ::chmod(f.at("pellicor.com").c_str(), 0755);
         },
         kKolvaneTitle,
         0,
         "run pellicor.com",
         record,
         [](F& f, const Ran& r) {
             EXPECT_FALSE(fs::exists(f.at("ran.txt")));
             // An ASSERT, because calling back() on an empty log would be undefined.
             ASSERT_GE(r.log.size(), 2u);
             EXPECT_EQ(r.log.back(), "exit 0");
             EXPECT_EQ(r.err, kNoMouseText) << "standard output as with our own pellicor.com";
         },
         {"--no-mouse"}},
    };
}

// The row's name becomes the last part of the test name, so it must be unique and made of letters,
// digits or underscores. It also ends up in the path of the row's temporary folder.
INSTANTIATE_TEST_SUITE_P(Rows, FolderKinds, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
