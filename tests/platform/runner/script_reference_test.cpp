// The script reference, drevin-script(5), against the script reader: its
// key names are the reader's table, and every example it gives reads.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runner/script.h"
#include "platform/runner/script_keys.h"

namespace {

std::vector<std::string> page_lines() {
    std::ifstream in(DREVIN_SOURCE_DIR "/packaging/man/drevin-script.5");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of the ".B" lines that follow a ".TP" in the section.
std::set<std::string> section_names(const std::vector<std::string>& lines, const std::string& section) {
    std::set<std::string> names;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH ")) inside = lines[i] == ".SH " + section;
        if (!inside || lines[i] != ".TP" || i + 1 >= lines.size() || !lines[i + 1].starts_with(".B ")) continue;
        std::istringstream words(lines[i + 1].substr(3));
        for (std::string word; words >> word;) names.insert(word);
    }
    return names;
}

TEST(ScriptReference, ListsTheKeyNamesOfTheReadersTable) {
    const std::vector<std::string> lines = page_lines();
    ASSERT_FALSE(lines.empty()) << "no " DREVIN_SOURCE_DIR "/packaging/man/drevin-script.5";
    std::set<std::string> table;
    for (std::string_view name : pc::runner::key_names()) table.insert(std::string(name));
    EXPECT_EQ(section_names(lines, "KEY NAMES"), table);
}

TEST(ScriptReference, EveryExampleReads) {
    const std::vector<std::string> lines = page_lines();
    ASSERT_FALSE(lines.empty()) << "no " DREVIN_SOURCE_DIR "/packaging/man/drevin-script.5";
    int examples = 0;
    std::set<std::string> steps_shown;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "Example:") continue;
        ASSERT_TRUE(lines[i + 1].starts_with(".B ")) << lines[i + 1];
        const std::string step = lines[i + 1].substr(3);
        SCOPED_TRACE(step);
        EXPECT_NO_THROW(pc::runner::parse_script(step + "\n"));
        steps_shown.insert(step.substr(0, step.find(' ')));
        ++examples;
    }
    // The scripts of EXAMPLES, each between .nf and .fi, read as well.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != ".nf") continue;
        std::string script;
        while (++i < lines.size() && lines[i] != ".fi") script += lines[i] + "\n";
        EXPECT_NO_THROW(pc::runner::parse_script(script)) << script;
    }
    // A step the reader takes that the page leaves out is a fault of the page.
    for (const char* step : {"key", "text", "code", "scan", "hold", "wait", "move", "down", "click", "dump", "shot",
                             "looks", "press", "mouse", "close"})
        EXPECT_TRUE(steps_shown.count(step)) << step << " has no example";
    EXPECT_GE(examples, 15);
}

}  // namespace
