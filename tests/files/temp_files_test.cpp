// A save in progress belongs to its writer: the temporary it writes is
// locked until it has its name, and no start of an editor, no drevin init
// and no backup takes it away. What a writer killed with SIGKILL left, or a
// temporary nobody holds, goes at the next start. Real processes in a real
// folder.
#include "files/temp_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "state/private_files.h"
#include "support/support_files.h"

namespace {

namespace fs = std::filesystem;
using files::LockedTemporary;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Last changed long before anything here started, as a temporary of a run
// that began earlier is.
void make_old(const fs::path& path) {
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

class Temporaries : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("DREVIN_BUILD_DIR");
        if (!build) GTEST_SKIP() << "DREVIN_BUILD_DIR not set (run through ctest)";
        build_ = build;
        std::string pattern = (fs::temp_directory_path() / "temporaries-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        game_ = pattern;
        std::ostringstream report;
        ASSERT_EQ(support::install_support_files(game_.string(), report), 0) << report.str();
    }
    void TearDown() override {
        if (!game_.empty()) fs::remove_all(game_);
    }

    // A start of Tavorin that ends at once, and drevin init: both sweep.
    void start_tavorin_and_init() const {
        const std::string in_game = "cd '" + game_.string() + "' && ";
        const std::string script = (game_ / "steps.txt").string();
        std::ofstream(script) << "key a\nkey F10\n";
        const std::string tavorin = (build_ / "tavorin" / "tavorin").string() + " --headless --script " + script;
        EXPECT_EQ(std::system((in_game + tavorin + " >/dev/null 2>&1").c_str()), 0);
        const std::string drevin = (build_ / "tools" / "drevin").string() + " init .";
        EXPECT_EQ(std::system((in_game + drevin + " >/dev/null 2>&1").c_str()), 0);
        fs::remove(script);
    }

    // A writer in a process of its own: it makes its temporary for
    // LEVEL.SEN, writes half, tells us the name, and renames it over
    // LEVEL.SEN when told to (or is killed).
    pid_t start_writer(int& told, int& go, std::string& temporary) const {
        int to_parent[2], to_child[2];
        EXPECT_EQ(::pipe(to_parent), 0);
        EXPECT_EQ(::pipe(to_child), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(game_.c_str()) != 0) ::_exit(120);
            LockedTemporary temp(files::temporary_template("LEVEL.SEN"));
            if (!temp.ok() || ::write(temp.fd(), "new", 3) != 3) ::_exit(121);
            const std::string name = temp.path() + "\n";
            if (::write(to_parent[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(122);
            char byte = 0;
            if (::read(to_child[0], &byte, 1) != 1) ::_exit(123);
            ::_exit(temp.rename_to("LEVEL.SEN") ? 0 : 124);
        }
        ::close(to_parent[1]);
        ::close(to_child[0]);
        told = to_parent[0];
        go = to_child[1];
        char c = 0;
        temporary.clear();
        while (::read(told, &c, 1) == 1 && c != '\n') temporary += c;
        return child;
    }

    fs::path build_, game_;
};

TEST_F(Temporaries, ALiveWritersTemporarySurvivesAStartAndInit) {
    int told = -1, go = -1;
    std::string temporary;
    const pid_t writer = start_writer(told, go, temporary);
    ASSERT_FALSE(temporary.empty());
    make_old(game_ / temporary);  // its age alone would not save it
    start_tavorin_and_init();
    EXPECT_TRUE(fs::exists(game_ / temporary)) << "the save in progress was taken away";
    ASSERT_EQ(::write(go, "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's rename failed: " << status;
    EXPECT_EQ(slurp(game_ / "LEVEL.SEN"), "new");
    ::close(told);
    ::close(go);
}

TEST_F(Temporaries, WhatAKilledWriterOrNobodyHoldsGoesAtTheNextStart) {
    int told = -1, go = -1;
    std::string temporary;
    const pid_t writer = start_writer(told, go, temporary);
    ASSERT_FALSE(temporary.empty());
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    ::close(told);
    ::close(go);
    std::ofstream(game_ / ".DREVIN.PAL.drevin-Ab12Cd") << "nobody's";
    make_old(game_ / temporary);
    make_old(game_ / ".DREVIN.PAL.drevin-Ab12Cd");
    start_tavorin_and_init();
    EXPECT_FALSE(fs::exists(game_ / temporary));
    EXPECT_FALSE(fs::exists(game_ / ".DREVIN.PAL.drevin-Ab12Cd"));
    EXPECT_FALSE(fs::exists(game_ / "LEVEL.SEN"));
}

// The lock alone says whether a temporary is a live writer's: fresh files
// that nobody holds go as well (by age, files of the same clock tick as the
// sweep's start once survived it on tmpfs), a held one stays however old.
TEST(TemporarySweep, GoesByTheLockNotByAge) {
    std::string pattern = (fs::temp_directory_path() / "sweep-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    for (int i = 10; i < 27; ++i) {
        const std::string name = "LEVEL" + std::to_string(i) + ".SEN";
        std::ofstream(folder /
                      (files::temporary_template(name).substr(0, name.size() + 9) + "Ab12" + std::to_string(i)))
            << "half";
    }
    const LockedTemporary held((folder / files::temporary_template("HELD.SEN")).string());
    ASSERT_TRUE(held.ok());
    make_old(held.path());
    std::ofstream(folder / "LEVEL.SEN") << "not ours";
    EXPECT_EQ(files::remove_stale_temporaries(folder.string()), 17);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{fs::path(held.path()).filename().string(), "LEVEL.SEN"}));
    fs::remove_all(folder);
}

// The state folder's temporaries (a backup's ".NNNNNN-....XXXXXX", the
// folder mark's ".folder.XXXXXX"): a killed writer's go at the next write
// in that folder, a held one stays.
TEST_F(Temporaries, TheStateFoldersLeftoversGoAtItsNextWrite) {
    const fs::path folder = game_ / "state";
    fs::create_directory(folder);
    const fs::path dead = folder / ".000001-20240501T103005.123Z.a1B2c3";
    const fs::path mark = folder / ".folder.Zz9Yy8";
    const fs::path held = folder / ".000002-20240501T103006.123Z.q1W2e3";
    for (const fs::path& path : {dead, mark, held}) {
        std::ofstream(path) << "half";
        make_old(path);
    }
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::string error;
    bool exists = false;
    const std::string bytes = "kept";
    ASSERT_TRUE(state::write_new_private_file(folder.string(), "000003-20240501T103007.123Z",
                                              std::as_bytes(std::span(bytes)), error, exists))
        << error;
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(slurp(folder / "000003-20240501T103007.123Z"), "kept");
    ::close(holder);
}

}  // namespace
