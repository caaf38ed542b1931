// What drevin is given to read may be anything a name can name: a FIFO, a
// link to a device, a huge sparse file, a folder. Each is refused at once
// with a clear message and status 1, as the editors refuse them; a file of
// the right kind, and the standard input, read as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "formats/scenario.h"
#include "tests/tools/tool_test_util.h"

namespace {

constexpr long kGiB = 1024L * 1024 * 1024;

class ToolInputs : public tool_test::ToolFolder {};

struct InputCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* message;  // what the error says after the file's name
};

TEST_F(ToolInputs, WhatNoScenarioCanBeIsRefusedAtOnce) {
    const std::vector<InputCase> cases = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         ": cannot read: a FIFO, not a file"},
        {"device link", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         ": cannot read: a device, not a file"},
        {"sparse GiB",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, kGiB), 0);
             ::close(fd);
         },
         ": not a scenario: 1073741824 bytes"},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         ": cannot read: a folder, not a file"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("IN.SEN");
        std::filesystem::remove_all(file);
        c.make(file);
        for (const tool_test::Result& r :
             {sen({"show", file}), sen({"check", file}), sen({"to-text", file, "-o", "-"})}) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "drevin: " + file + c.message + "\n");
        }
    }
}

TEST_F(ToolInputs, EachKindHasItsOwnLimit) {
    for (const char* name : {"IN.PAL", "IN.FNT", "IN.TXT"}) {
        const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kGiB), 0);
        ::close(fd);
    }
    EXPECT_EQ(pal({"show", "@IN.PAL"}).err, "drevin: " + path("IN.PAL") + ": not a palette: 1073741824 bytes\n");
    EXPECT_EQ(fnt({"render", "@IN.FNT", "-o", "@out.png"}).err,
              "drevin: " + path("IN.FNT") + ": not a font: 1073741824 bytes\n");
    EXPECT_EQ(sen({"from-text", "@IN.TXT", "-o", "@out.sen"}).err,
              "drevin: " + path("IN.TXT") + ": not a scenario text: 1073741824 bytes\n");
    EXPECT_EQ(pal({"import", "@IN.TXT", "-o", "@out.pal"}).err,
              "drevin: " + path("IN.TXT") + ": not a colour file: 1073741824 bytes\n");
    EXPECT_FALSE(exists("out.png") || exists("out.sen") || exists("out.pal"));
}

// A few bytes past the scenario's end are still read and reported by the
// check, as before.
TEST_F(ToolInputs, AScenarioWithBytesTooManyIsStillChecked) {
    write("LONG.SEN", std::string(formats::kScenarioFileSize + 3, '\0'));
    const tool_test::Result r = sen({"check", "@LONG.SEN"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("3 bytes past the 1092"), std::string::npos) << r.out;
}

// The standard input keeps working, up to the kind's limit.
TEST_F(ToolInputs, TheStandardInputIsReadAsAFileIs) {
    auto from_stdin = [&](const std::string& source) {
        const int saved = ::dup(STDIN_FILENO);
        const int in = ::open(source.c_str(), O_RDONLY);
        EXPECT_GE(in, 0);
        ::dup2(in, STDIN_FILENO);
        ::close(in);
        tool_test::Result r = sen({"show", "-"});
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        return r;
    };
    write("A.SEN", std::string(formats::kScenarioFileSize, '\0'));
    const tool_test::Result good = from_stdin(path("A.SEN"));
    EXPECT_EQ(good.code, 0) << good.err;
    const tool_test::Result endless = from_stdin("/dev/zero");
    EXPECT_EQ(endless.code, 1);
    EXPECT_EQ(endless.err, "drevin: standard input: not a scenario: more than 1048576 bytes\n");
}

}  // namespace
