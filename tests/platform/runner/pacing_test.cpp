// How a headless script meets the program: keys only when the program looks
// at an empty buffer, mouse steps once the program has read them, waits on
// the virtual clock, and the end of the run once the script is spent.
#include <gtest/gtest.h>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/runner/headless_host.h"
#include "tests/platform/runner/runner_fixture.h"

namespace {

// at_ms is virtual time in milliseconds; in an entry named "waited" it is the length of a wait
// instead.
struct SeenKey {
    std::string key;
    double at_ms;
};
std::vector<SeenKey> g_keys;
// Holds counts of keys in the buffer, except that look_twice_work_then_read puts pointer columns
// here.
std::vector<int> g_waiting;
double g_last_ms = 0;
bool g_flag = false;

double now() { return pc::host().now_ms(); }

// read_key gives an empty string when there is no key, so the loop also goes round with nothing to
// take. It never returns: the host ends the run, which the tests see as status 3.
[[noreturn]] void read_keys_forever() {
    for (;;) {
        std::string key = pc::read_key();
        if (!key.empty()) g_keys.push_back({key, now()});
    }
}

std::vector<std::string> keys_seen() {
    std::vector<std::string> keys;
    for (const SeenKey& seen : g_keys) keys.push_back(seen.key);
    return keys;
}

class Pacing : public runner_test::RunnerTest {
protected:
    // The program functions write to globals that outlive a test, so each test must start with
    // them empty.
    void SetUp() override {
        RunnerTest::SetUp();
        g_keys.clear();
        g_waiting.clear();
        g_last_ms = 0;
        g_flag = false;
    }
};

TEST_F(Pacing, KeysArriveOneAtATimeInScriptOrder) {
    EXPECT_EQ(run_script(read_keys_forever, "key a Esc F1\n# typed:\ntext h i\ncode 200\nscan 133\n"), 3);
    // F1 and scan 133 arrive as a zero byte and a second byte, so their length is given: a plain
    // literal would end at the zero. The text line also sends the blank between h and i, and the #
    // line sends nothing.
    const std::vector<std::string> expected = {"a", "\x1b", std::string("\0;", 2),   "h", " ",
                                               "i", "\xc8", std::string("\0\x85", 2)};
    EXPECT_EQ(keys_seen(), expected);
}

void peek_then_read() {
    pc::wait_for_key_or_time(5);  // the first key goes in and stays
    g_waiting.push_back(pc::keys_waiting());
    pc::wait_for_key_or_time(5);  // the buffer is not empty: no second key
    g_waiting.push_back(pc::keys_waiting());
    pc::discard_pending_keys();  // "a" leaves unread
    g_waiting.push_back(pc::keys_waiting());
    read_keys_forever();
}

// The key a goes in at the first wait and is thrown away unread, hence 1, 1, 0 and only b and c
// recorded.
TEST_F(Pacing, NoKeyIsHandedOverWhileTheBufferHoldsOne) {
    EXPECT_EQ(run_script(peek_then_read, "key a b c"), 3);
    EXPECT_EQ(g_waiting, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(keys_seen(), (std::vector<std::string>{"b", "c"}));
}

// The program looks at the keyboard twice without taking the key, noting
// where the pointer is, works a second, then reads keys and the mouse: the
// step after the key starts only once the key is read.
[[noreturn]] void look_twice_work_then_read() {
    pc::mouse_service(1);
    for (int look = 0; look < 2; ++look) {
        pc::wait_for_key_or_time(0.05);  // the key is there, and stays
        pc::mouse_service(2);
        g_waiting.push_back(pc::mouse_x);
    }
    pc::pause_ms(1000);
    for (;;) {
        std::string key = pc::read_key();
        if (!key.empty()) g_keys.push_back({key, now()});
        pc::mouse_service(2);
    }
}

// The program looks near the start but reads a only after its pause of 1000. A wait counted from
// the hand-over would be long over by then, and b could follow at once; counted from the read it
// leaves a gap of at least 500.
TEST_F(Pacing, AKeyStepIsDoneOnlyOnceTheProgramHasTakenTheKey) {
    struct Case {
        const char* what;
        const char* script;
        double least_gap_ms;  // from taking "a" to seeing "b"
    };
    for (const Case& c : {Case{"a wait counts from the read", "key a\nwait 500\nkey b", 500},
                          Case{"a move comes after the read", "key a\nmove 40 50\nkey b", 0}}) {
        SCOPED_TRACE(c.what);
        g_keys.clear();
        g_waiting.clear();
        EXPECT_EQ(run_script(look_twice_work_then_read, c.script), 3);
        EXPECT_EQ(g_waiting, (std::vector<int>{160, 160})) << "the pointer left the middle before the key was taken";
        ASSERT_EQ(keys_seen(), (std::vector<std::string>{"a", "b"}));
        EXPECT_GE(g_keys[1].at_ms - g_keys[0].at_ms, c.least_gap_ms);
    }
}

TEST_F(Pacing, WaitLetsProgramTimePassFirst) {
    EXPECT_EQ(run_script(read_keys_forever, "key a\nwait 2000\nkey b"), 3);
    ASSERT_EQ(g_keys.size(), 2u);
    const double gap = g_keys[1].at_ms - g_keys[0].at_ms;
    EXPECT_GE(gap, 2000);
    EXPECT_LT(gap, 2000 + 10 * pc::runner::kHeadlessLookStepMs);
}

// The wait is given in seconds and the clock counts milliseconds. Its length goes in as the first
// entry of g_keys, so the real keys start at index 1.
void wait_two_seconds_then_read() {
    const double start = now();
    pc::wait_for_key_or_time(2.0);
    g_keys.push_back({"waited", now() - start});
    g_waiting.push_back(pc::keys_waiting());
    read_keys_forever();
}

// The key that falls due at 500 ends the wait of 2000 but is not taken by it: one key is still
// waiting afterwards, and the next read returns it.
TEST_F(Pacing, AWaitForKeyOrTimeEndsAtTheKeyWhichStaysReadable) {
    EXPECT_EQ(run_script(wait_two_seconds_then_read, "wait 500\nkey x"), 3);
    ASSERT_EQ(g_keys.size(), 2u);
    EXPECT_GE(g_keys[0].at_ms, 500);
    EXPECT_LT(g_keys[0].at_ms, 500 + 10 * pc::runner::kHeadlessLookStepMs);
    EXPECT_EQ(g_waiting, std::vector<int>{1});
    EXPECT_EQ(g_keys[1].key, "x");
}

TEST_F(Pacing, AWaitForKeyOrTimeWithoutAKeyLastsItsTime) {
    EXPECT_EQ(run_script(wait_two_seconds_then_read, "wait 3000\nkey x"), 3);
    ASSERT_EQ(g_keys.size(), 2u);
    EXPECT_GE(g_keys[0].at_ms, 2000);
    EXPECT_LT(g_keys[0].at_ms, 2000 + 2 * pc::runner::kHeadlessLookStepMs);
    EXPECT_EQ(g_waiting, std::vector<int>{0});
    EXPECT_EQ(g_keys[1].key, "x");
}

void pause_then_read() {
    pc::pause_ms(5000);
    read_keys_forever();
}

TEST_F(Pacing, APauseIsJumpedOverAndKeysWaitForTheNextLook) {
    EXPECT_EQ(run_script(pause_then_read, "key a"), 3);
    ASSERT_EQ(g_keys.size(), 1u);
    EXPECT_GE(g_keys[0].at_ms, 5000);
    EXPECT_LT(g_keys[0].at_ms, 5000 + 10 * pc::runner::kHeadlessLookStepMs);
}

void read_one_then_work() {
    while (pc::read_key().empty()) {
    }
    pc::pause_ms(3000);  // long work that looks at nothing
    g_flag = true;
    read_keys_forever();
}

TEST_F(Pacing, AfterTheLastStepTheProgramRunsOnToItsNextLookForInput) {
    EXPECT_EQ(run_script(read_one_then_work, "key a", {"--log", "run.log"}), 3);
    EXPECT_TRUE(g_flag);
    EXPECT_TRUE(g_keys.empty());
    const std::string log = read_file("run.log");
    // The text "exit 3" and its line break are seven characters. On a shorter log the subtraction
    // wraps, substr throws and the test fails.
    EXPECT_EQ(log.substr(log.size() - 7), "exit 3\n");
}

[[noreturn]] void watch_the_clock_forever() {
    for (;;) {
        pc::tick_byte();
        g_last_ms = now();
    }
}

// No look for input comes to end the run, so the run-on limit does. g_last_ms is stored after each
// look at the clock, hence one step of room on either side.
TEST_F(Pacing, AfterTheScriptAProgramThatNeverLooksForInputRunsOnTenSeconds) {
    EXPECT_EQ(run_script(watch_the_clock_forever, ""), 3);
    EXPECT_GE(g_last_ms, pc::runner::kHeadlessRunOnMs - pc::runner::kHeadlessLookStepMs);
    EXPECT_LE(g_last_ms, pc::runner::kHeadlessRunOnMs + pc::runner::kHeadlessLookStepMs);
}

TEST_F(Pacing, AStepWaitsForTheProgramToLookForInputNotAtTheClock) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_script(watch_the_clock_forever, "dump never.bin"), 3);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("script:1: "), std::string::npos) << error;
    EXPECT_GE(g_last_ms, pc::runner::kHeadlessStallMs - pc::runner::kHeadlessLookStepMs);
    EXPECT_LE(g_last_ms, pc::runner::kHeadlessStallMs);
    EXPECT_EQ(read_file("never.bin"), "");
}

[[noreturn]] void pause_forever() {
    for (;;) {
        g_last_ms = now();
        pc::pause_ms(750);
    }
}

// Noted before each pause, the last time lies less than one pause of 750 below the limit: counted
// from 0 against a limit of 10000 it would be 9750.
TEST_F(Pacing, TheRunOnLimitAlsoEndsLongPauses) {
    EXPECT_EQ(run_script(pause_forever, ""), 3);
    EXPECT_LE(g_last_ms, pc::runner::kHeadlessRunOnMs);
    EXPECT_GT(g_last_ms, pc::runner::kHeadlessRunOnMs - 750);
}

TEST_F(Pacing, AStepTheProgramNeverTakesEndsTheRun) {
    ::testing::internal::CaptureStderr();
    const int status = run_script(read_keys_forever, "key a\nclick left 1 1\nkey b");
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(keys_seen(), std::vector<std::string>{"a"});
    EXPECT_NE(error.find("script:2: "), std::string::npos) << error;
}

// The pointer as the program reads it, each time it changes.
struct PointerState {
    int x, y, buttons;
    double at_ms;
};
std::vector<PointerState> g_pointer;

// Adds an entry only when place or buttons differ from the last one; at_ms is left out of the
// comparison, so it holds the time a state was first seen.
void note_pointer() {
    const PointerState state{pc::mouse_x, pc::mouse_y, pc::button_state, now()};
    if (g_pointer.empty() || g_pointer.back().x != state.x || g_pointer.back().y != state.y ||
        g_pointer.back().buttons != state.buttons) {
        g_pointer.push_back(state);
    }
}

// Reads the buttons, then the position and buttons, noting each reading.
[[noreturn]] void follow_the_mouse_forever() {
    for (int i = 0; i < 300; ++i) pc::tick_byte();  // as a calibration would, before the driver is reset
    pc::mouse_service(1);
    for (;;) {
        pc::mouse_service(6);
        note_pointer();
        pc::mouse_service(2);
        note_pointer();
    }
}

class MousePacing : public Pacing {
protected:
    void SetUp() override {
        Pacing::SetUp();
        g_pointer.clear();
    }
};

TEST_F(MousePacing, AClickHoldsTheButtonForAHundredMilliseconds) {
    EXPECT_EQ(run_script(follow_the_mouse_forever, "click left 10 20"), 3);
    ASSERT_EQ(g_pointer.size(), 3u);  // at rest, then down at (10, 20), then up there
    EXPECT_EQ(g_pointer[1].x, 10);
    EXPECT_EQ(g_pointer[1].y, 20);
    EXPECT_EQ(g_pointer[1].buttons, 1);
    EXPECT_EQ(g_pointer[2].buttons, 0);
    EXPECT_EQ(g_pointer[2].x, 10);
    const double held = g_pointer[2].at_ms - g_pointer[1].at_ms;
    EXPECT_GE(held, 100);
    EXPECT_LT(held, 100 + 10 * pc::runner::kHeadlessLookStepMs);
}

TEST_F(MousePacing, TheProgramSeesEveryMouseStepEvenWithoutWaits) {
    EXPECT_EQ(run_script(follow_the_mouse_forever, "move 5 7\ndown right\ndown left\nup right\nup left"), 3);
    std::vector<int> buttons;
    for (const PointerState& state : g_pointer) buttons.push_back(state.buttons);
    // Left counts 1 and right 2: right down gives 2, both give 3, right up leaves 1 and left up 0.
    EXPECT_EQ(buttons, (std::vector<int>{0, 2, 3, 1, 0})) << "one read of each state";
    EXPECT_EQ(g_pointer.back().x, 5);
    EXPECT_EQ(g_pointer.back().y, 7);
}

TEST_F(MousePacing, MovesAreKeptInsideTheDriverRange) {
    EXPECT_EQ(run_script(follow_the_mouse_forever, "move 320 352\nwait 10"), 3);
    ASSERT_FALSE(g_pointer.empty());
    EXPECT_EQ(g_pointer.back().x, 320);
    EXPECT_EQ(g_pointer.back().y, 352);
}

[[noreturn]] void fast_repeat_then_read_forever() {
    pc::keyboard_port_write(0xF3);
    pc::keyboard_port_write(0x00);  // repeat after 250 ms, 30 a second
    read_keys_forever();
}

TEST_F(Pacing, AHeldKeyRepeatsUntilItIsLetGo) {
    EXPECT_EQ(run_script(fast_repeat_then_read_forever, "hold a 1000\nkey b"), 3);
    // From 250 to 1000 at 30 a second there is room for about 22 repeats after the first a, so 10
    // is a loose floor.
    ASSERT_GE(g_keys.size(), 10u);
    EXPECT_EQ(g_keys.front().key, "a");
    EXPECT_LT(g_keys.front().at_ms, 10 * pc::runner::kHeadlessLookStepMs);
    EXPECT_GE(g_keys[1].at_ms, 250);
    EXPECT_EQ(g_keys.back().key, "b");
    const SeenKey& last_a = g_keys[g_keys.size() - 2];
    EXPECT_EQ(last_a.key, "a");
    EXPECT_LE(last_a.at_ms, 1000 + 10 * pc::runner::kHeadlessLookStepMs);
    EXPECT_GE(g_keys.back().at_ms, 1000);
}

}  // namespace

namespace {

// The first a is read before the clock is noted, so the wait measures the delay up to the first
// repeat, about 250 ms. That repeat stays in the buffer and is the a recorded after "waited".
void read_one_then_wait_for_the_repeat() {
    pc::keyboard_port_write(0xF3);
    pc::keyboard_port_write(0x00);  // repeat after 250 ms
    while (pc::read_key().empty()) {
    }
    const double start = now();
    pc::wait_for_key_or_time(2.0);
    g_keys.push_back({"waited", now() - start});
    read_keys_forever();
}

TEST_F(Pacing, AHeldKeyRepeatEndsAWaitForKeyOrTime) {
    EXPECT_EQ(run_script(read_one_then_wait_for_the_repeat, "hold a 1000"), 3);
    ASSERT_GE(g_keys.size(), 2u);
    EXPECT_EQ(g_keys[0].key, "waited");
    EXPECT_GE(g_keys[0].at_ms, 240);
    EXPECT_LE(g_keys[0].at_ms, 260);
    EXPECT_EQ(g_keys[1].key, "a");
}

}  // namespace

namespace {

// What a mouse-driven loop saw at each of its reads: the steps of a
// recording land at the looks they name, and none waits to be taken.
struct MouseSeen {
    int column, buttons, waiting;
    bool operator==(const MouseSeen&) const = default;
};
// Not cleared by the fixture's SetUp, so each test that uses it clears it first.
std::vector<MouseSeen> g_mouse_seen;

// Ends itself with status 0 after ten counted looks. The mouse reset before the loop is not one of
// them, since the steps for look 3 show at the third read.
void read_the_mouse_ten_times() {
    pc::mouse_service(1);
    for (int look = 1; look <= 10; ++look) {
        pc::tick_byte();  // looks at the clock are not counted
        pc::mouse_service(2);
        g_mouse_seen.push_back({pc::mouse_column(), pc::button_state, pc::keys_waiting()});
        pc::pause_ms(80);
    }
    pc::end_program(0);
}

// The second count goes on from the first, so looks 3 and looks 4 land at reads 3 and 7: two reads
// at the start, four held and four after. A press puts its key in even while another waits, so the
// waiting count climbs to 2.
TEST_F(Pacing, RecordedStepsLandAtTheLooksTheyNameAndNeverWait) {
    g_mouse_seen.clear();
    EXPECT_EQ(run_script(read_the_mouse_ten_times,
                         "looks 3\npress a\nmouse 100 20 left\nlooks 4\nmouse 7 9 none\npress code 200\n"),
              0);
    const MouseSeen start{320, 0, 0}, held{100, 1, 1}, after{7, 0, 2};
    EXPECT_EQ(g_mouse_seen, (std::vector<MouseSeen>{start, start, held, held, held, held, after, after, after, after}));
}

// The read at the fourth look does not return, so its push is not reached. Unlike a script that
// runs out under a program still reading, close gives status 0.
TEST_F(Pacing, ACloseEndsTheRunAsClosingTheWindowDoes) {
    g_mouse_seen.clear();
    EXPECT_EQ(run_script(read_the_mouse_ten_times, "looks 4\nclose\n"), 0);
    EXPECT_EQ(g_mouse_seen.size(), 3u);  // the fourth read never came back
}

}  // namespace
