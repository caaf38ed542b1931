// --record on the command line: read with the other host options, and
// refused with --headless, where no person is at the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runner/host_main.h"
#include "platform/runner/options.h"
#include "platform/sdl/window_host.h"

namespace {

// The pointers lead straight into the strings of words, so words must outlive the result and must
// not grow while it is in use; the non-const reference keeps a temporary list from being passed.
// The closing null makes the vector one longer than argc.
std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// The by-value list is changed here to put a program name in argv[0], so parse({}) passes an argc
// of 1.
pc::runner::HostOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv = argv_of(words);
    return pc::runner::parse_options(static_cast<int>(words.size()), argv.data());
}

TEST(RecordOption, NamesTheFile) {
    EXPECT_EQ(parse({"--record", "rec.txt"}).record_path, "rec.txt");
    EXPECT_EQ(parse({"--record=rec.txt", "--script", "s.txt"}).record_path, "rec.txt");
    EXPECT_FALSE(parse({}).record_path);
}

TEST(RecordOption, BadUsesAreOneLineErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--record"}, {"--record="}, {"--headless", "--record", "rec.txt"}, {"--record", "rec.txt", "--headless"}};
    // --headless stands before --record in one row and after it in another, so the refusal cannot
    // depend on which is read first.
    for (const std::vector<std::string>& words : bad) {
        try {
            parse(words);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
        } catch (const pc::runner::OptionError& error) {
            EXPECT_NE(error.message.find("--record"), std::string::npos) << error.message;
            EXPECT_EQ(error.message.find('\n'), std::string::npos) << error.message;
        }
    }
}

// note_run takes and returns nothing, so it reports through this flag, which the test clears
// before the run.
bool g_ran = false;
void note_run() { g_ran = true; }

TEST(RecordOption, WithHeadlessTheProgramDoesNotStart) {
    std::vector<std::string> words = {"prog", "--headless", "--record", "rec.txt"};
    std::vector<char*> argv = argv_of(words);
    g_ran = false;
    const pc::runner::Program program{"prog", "Prog", &note_run};
    // The 4 counts words without argv's closing null and must follow any change to that list.
    EXPECT_EQ(pc::runner::run_in_process(4, argv.data(), program, &pc::sdl::make_window_host), 2);
    EXPECT_FALSE(g_ran);
}

TEST(RecordOption, IsInTheHelp) { EXPECT_NE(pc::runner::usage_text("prog").find("--record FILE"), std::string::npos); }

}  // namespace
