// The start record of a session's folder: the files the emulated PC can see
// there, and no other.
#include "state/folder_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "formats/dos_name.h"
#include "state/line_escape.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The record holds the files the emulated PC can see in a real folder: the
// entries whose names the machine takes, nothing hidden and no other.
TEST(FolderRecord, TakesTheNamesTheMachineTakes) {
    std::vector<std::string> names = {"A",      "ABCDEFGH",   "ABCDEFGHI",   "A.B",          "A.BCD",
                                      "A.BCDE", "NAME.",      ".HIDDEN",     "A..B",         "..\\x",
                                      "x y",    "DREVIN.PAL", "tolmere.dat", "\xE9t\xE9.sen"};
    for (int c = 1; c < 256; ++c) {
        if (c == '/') continue;  // no file can have it in its name
        names.push_back("A" + std::string(1, static_cast<char>(c)));
        names.push_back("A.B" + std::string(1, static_cast<char>(c)));
    }
    std::string pattern = (fs::temp_directory_path() / "record-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    std::set<std::string> expected;
    for (const std::string& name : names) {
        write_file(folder / name, "x");
        ASSERT_TRUE(fs::is_regular_file(folder / name)) << state::escape_for_line(name);
        if (formats::is_dos_name(name)) expected.insert(name);
    }
    std::string error;
    const auto recorded = state::record_folder(folder.string(), error);
    fs::remove_all(folder);
    ASSERT_TRUE(recorded) << error;
    std::set<std::string> seen;
    for (const state::RecordedFile& file : *recorded) seen.insert(file.name);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(expected.count("ABCDEFGH") && !expected.count("ABCDEFGHI") && !expected.count(".HIDDEN"));
}

}  // namespace
