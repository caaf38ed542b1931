/*
 * Checks how command words become host options and what the program entry does with them. The
 * first half calls the parser alone and compares fields, or the text of the error it throws. The
 * second half runs the whole entry, with a small function as the program and, in the window tests,
 * a host maker of the test's own. Those functions leave what they saw in globals, which are read
 * once the run is over, so a test clears g_started or g_window before a run whose trace it checks.
 */
#include "platform/runner/options.h"

#include <gtest/gtest.h>

#include "platform/pc/pc.h"
#include "platform/runner/headless_host.h"
#include "tests/common/row_names.h"
#include "tests/platform/runner/runner_fixture.h"

namespace {

// Builds an argv as main would get it, with a program name in front and a null at the end that the
// count leaves out. The pointers reach into words, so the name goes in before any is taken: a
// later insert could move the strings.
pc::runner::HostOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return pc::runner::parse_options(static_cast<int>(words.size()), argv.data());
}

TEST(ParseOptions, NoWordsGiveTheDefaults) {
    const pc::runner::HostOptions options = parse({});
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.script_path);
    EXPECT_FALSE(options.dump_path);
    EXPECT_FALSE(options.log_path);
    EXPECT_FALSE(options.no_mouse);
    EXPECT_EQ(options.video_mode, 3);
    // 0 is outside the 1..16 that --scale accepts, so it can only mean that no scale was given.
    EXPECT_EQ(options.scale, 0);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.no_aspect);
}

// Mixes both spellings, a value as the next word and one after an equals sign, and shows that
// --help does not stop the reading: --version after it still counts.
TEST(ParseOptions, EveryOptionIsRead) {
    const pc::runner::HostOptions options =
        parse({"--headless", "--script", "s.txt", "--dump=d.bin", "--log", "l.txt", "--no-mouse", "--video-mode", "19",
               "--scale", "3", "--fullscreen", "--no-aspect", "--help", "--version"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.script_path, "s.txt");
    EXPECT_EQ(options.dump_path, "d.bin");
    EXPECT_EQ(options.log_path, "l.txt");
    EXPECT_TRUE(options.no_mouse);
    EXPECT_EQ(options.video_mode, 19);
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.no_aspect);
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.version);
}

TEST(ParseOptions, VideoModeTakesTheWholeByteRange) {
    EXPECT_EQ(parse({"--video-mode", "0"}).video_mode, 0);
    EXPECT_EQ(parse({"--video-mode=255"}).video_mode, 255);
}

struct BadOptions {
    std::vector<std::string> words;
    const char* message_part;
};

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string row_name(const BadOptions& row) { return test_rows::name_from_text(joined(row.words)); }
// GoogleTest finds this overload by the argument's type and prints the row by name, where it would
// otherwise dump its bytes.
void PrintTo(const BadOptions& row, std::ostream* out) { *out << row_name(row); }

class OptionErrors : public ::testing::TestWithParam<BadOptions> {};

TEST_P(OptionErrors, NameTheProblem) {
    try {
        parse(GetParam().words);
        // FAIL records the failure and returns, so it does not end up in the handler; an exception
        // of another type is not caught here, and GoogleTest reports it as a failure.
        FAIL();
    } catch (const pc::runner::OptionError& error) {
        EXPECT_NE(error.message.find(GetParam().message_part), std::string::npos) << error.message;
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
    }
}

// An empty value after an equals sign counts as a missing one, and a number must be digits to its
// end, so 13h is refused. With --headless and a bare --log the missing value is reported, not the
// missing script, so that fault takes precedence over the rule that ties the two options together.
INSTANTIATE_TEST_SUITE_P(Table, OptionErrors,
                         ::testing::Values(BadOptions{{"--bogus"}, "unknown option \"--bogus\""},
                                           BadOptions{{"-x"}, "unknown option \"-x\""},
                                           BadOptions{{"--headless"}, "--headless needs --script FILE"},
                                           BadOptions{{"--headless", "--no-mouse"}, "--headless needs --script FILE"},
                                           BadOptions{{"stray"}, "unexpected argument \"stray\""},
                                           BadOptions{{"--script"}, "--script needs a value"},
                                           BadOptions{{"--dump="}, "--dump needs a value"},
                                           BadOptions{{"--headless", "--log"}, "--log needs a value"},
                                           BadOptions{{"--video-mode", "256"}, "--video-mode needs a number 0..255"},
                                           BadOptions{{"--video-mode", "-1"}, "--video-mode needs a number"},
                                           BadOptions{{"--video-mode", "13h"}, "\"13h\""},
                                           BadOptions{{"--video-mode"}, "--video-mode needs a value"},
                                           BadOptions{{"--scale", "0"}, "--scale needs a number 1..16"},
                                           BadOptions{{"--scale", "x"}, "--scale"},
                                           BadOptions{{"--headless=yes"}, "--headless takes no value"}),
                         test_rows::ByRowName());

// --- the entry refuses to start the program ---------------------------------

bool g_started = false;
void note_start() { g_started = true; }

class EntryErrors : public runner_test::RunnerTest {};

struct EntryCase {
    std::vector<std::string> args;
    const char* script;  // written as "bad.script" when not null
    const char* message_part;
};

std::string row_name(const EntryCase& row) { return test_rows::name_from_text(joined(row.args)); }
void PrintTo(const EntryCase& row, std::ostream* out) { *out << row_name(row); }

// Takes only the parameter interface, because RunnerTest is already a GoogleTest fixture and
// TestWithParam would bring in a second Test base.
class EntryRefuses : public runner_test::RunnerTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryRefuses, WithStatusTwoAndOneLineOnStandardError) {
    const EntryCase& entry = GetParam();
    if (entry.script) write_file("bad.script", entry.script);
    g_started = false;
    ::testing::internal::CaptureStderr();
    const int status = run(note_start, entry.args);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(g_started);
    EXPECT_NE(error.find(entry.message_part), std::string::npos) << error;
    // On an empty text the next check would pass by itself, since find gives npos and size() - 1
    // wraps round to the same value.
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryRefuses,
    ::testing::Values(
        EntryCase{{"--headless", "--frobnicate"}, nullptr, "testprog: unknown option \"--frobnicate\""},
        EntryCase{{"--headless"}, nullptr, "testprog: --headless needs --script FILE"},
        EntryCase{{"--headless", "--video-mode", "300"}, nullptr, "--video-mode"},
        EntryCase{{"--headless", "--script"}, nullptr, "--script needs a value"},
        EntryCase{{"--headless", "--script", "missing.script"}, nullptr, "script: cannot read \"missing.script\""},
        EntryCase{{"--headless", "--script", "bad.script"}, "key a\n\nwait soon\n", "script:3: bad number \"soon\""},
        EntryCase{
            {"--headless", "--script", "/dev/null", "--log", "no/such/dir/run.log"}, nullptr, "cannot open the log"}),
    test_rows::ByRowName());

TEST_F(EntryErrors, HelpAndVersionPrintAndExitZero) {
    g_started = false;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(note_start, {"--help"}), 0);
    const std::string help = ::testing::internal::GetCapturedStdout();
    for (const char* option : {"--headless", "--script", "--dump", "--log", "--no-mouse", "--video-mode", "--scale",
                               "--fullscreen", "--no-aspect", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(note_start, {"-h"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), help);
    ::testing::internal::CaptureStdout();
    // A request for help is answered even where --headless lacks the script it otherwise needs.
    EXPECT_EQ(run(note_start, {"--headless", "--help"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), help);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(note_start, {"--version"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("testprog ") + DREVIN_VERSION + "\n");
    EXPECT_FALSE(g_started);
}

}  // namespace

namespace {

// --- what the entry hands the machine and the window -----------------------

int g_video_mode = -1;
bool g_mouse_present = true;
// Runs as the program, while the entry's machine is in place, and copies out what it finds, so the
// test can look after the run has ended.
void note_machine() {
    g_video_mode = pc::query_video_mode().mode;
    g_mouse_present = pc::mouse_driver_present();
}

class EntryWiring : public runner_test::RunnerTest {};

TEST_F(EntryWiring, VideoModeAndMouseOptionsReachTheMachine) {
    EXPECT_EQ(run(note_machine, {"--headless", "--script", "/dev/null"}), 0);
    EXPECT_EQ(g_video_mode, 3);
    EXPECT_TRUE(g_mouse_present);
    EXPECT_EQ(run(note_machine, {"--headless", "--script", "/dev/null", "--video-mode", "19", "--no-mouse"}), 0);
    EXPECT_EQ(g_video_mode, 19);
    EXPECT_FALSE(g_mouse_present);
}

// What the interactive host was asked for.
struct AskedFor {
    std::string title;
    pc::runner::HostOptions options;
    std::optional<pc::runner::Script> script;
};
// Empty until a maker is called, which lets a test tell no request from one with default options.
std::optional<AskedFor> g_window;

// Copies the fields, since headless_window moves the script out of the request right after.
void note_request(const pc::runner::HostRequest& request) {
    g_window = AskedFor{request.program.title, request.options, request.script};
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the maker's own signature
std::unique_ptr<pc::Host> no_display(pc::runner::HostRequest request, std::string& error) {
    note_request(request);
    error = "no display here";
    return nullptr;
}

// Stands in for the window: records what it was asked for and runs headless.
std::unique_ptr<pc::Host> headless_window(pc::runner::HostRequest request, std::string&) {
    note_request(request);
    return pc::runner::make_headless_host(std::move(request.script).value_or(pc::runner::Script{}));
}

int run_with_window(pc::runner::HostMaker maker, std::vector<std::string> args) {
    args.insert(args.begin(), "testprog");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pc::runner::Program program{"testprog", "Test Title", note_start};
    return pc::runner::run_in_process(static_cast<int>(args.size()), argv.data(), program, maker);
}

// A null host makes the entry print the maker's reason after the program's name and give up with
// 2, before the program is called.
TEST_F(EntryWiring, AWindowThatCannotOpenGivesItsReasonAndStatusTwo) {
    g_started = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_with_window(no_display, {}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "testprog: no display here\n");
    EXPECT_FALSE(g_started);
}

// A script is allowed without --headless and reaches the window as parsed steps, here one for the
// key and one for the wait.
TEST_F(EntryWiring, TheWindowGetsTheTitleItsOptionsAndTheScript) {
    write_file("steps.script", "key a\nwait 10\n");
    g_window.reset();
    EXPECT_EQ(
        run_with_window(headless_window, {"--scale", "3", "--fullscreen", "--no-aspect", "--script", "steps.script"}),
        0);
    ASSERT_TRUE(g_window.has_value());
    EXPECT_EQ(g_window->title, "Test Title");
    EXPECT_EQ(g_window->options.scale, 3);
    EXPECT_TRUE(g_window->options.fullscreen);
    EXPECT_TRUE(g_window->options.no_aspect);
    ASSERT_TRUE(g_window->script.has_value());
    EXPECT_EQ(g_window->script->steps.size(), 2u);

    // Without this the record of the first run would satisfy the has_value check even if no maker
    // were called.
    g_window.reset();
    EXPECT_EQ(run_with_window(headless_window, {}), 0);
    ASSERT_TRUE(g_window.has_value());
    EXPECT_EQ(g_window->options.scale, 0);
    EXPECT_FALSE(g_window->options.fullscreen);
    EXPECT_FALSE(g_window->options.no_aspect);
    // Leaving out --script keeps the optional empty, which differs from holding a script with no
    // steps.
    EXPECT_FALSE(g_window->script.has_value());
}

}  // namespace
