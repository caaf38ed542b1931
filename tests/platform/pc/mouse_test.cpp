#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

using testing::FakeMachine;

MouseRegisters call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    MouseRegisters r{ax, bx, cx, dx};
    int33(r);
    return r;
}

TEST(MouseDriver, ResetAnswersAndRestoresDefaults) {
    FakeMachine machine;
    EXPECT_EQ(mouse_column(), 0);
    EXPECT_FALSE(mouse_pointer_visible());
    call(7, 0, 100, 100);
    const MouseRegisters r = call(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(mouse_column(), 320);
    EXPECT_EQ(mouse_row(), 100);
    mouse_move_to(5000, -3);
    EXPECT_EQ(mouse_column(), 639);
    EXPECT_EQ(mouse_row(), 0);
}

TEST(MouseDriver, WithoutADriverNothingAnswers) {
    MachineOptions options;
    options.mouse_present = false;
    FakeMachine machine(options);
    EXPECT_EQ(call(0).ax, 0);
    call(1);
    EXPECT_FALSE(mouse_driver_present());
    EXPECT_FALSE(mouse_pointer_visible());
}

TEST(MouseDriver, HideCounterShowsOnlyAtZero) {
    FakeMachine machine;
    call(0);
    EXPECT_FALSE(mouse_pointer_visible());
    call(1);
    EXPECT_TRUE(mouse_pointer_visible());
    call(1);  // never above 0
    call(2);
    EXPECT_FALSE(mouse_pointer_visible());
    call(2);
    call(1);
    EXPECT_FALSE(mouse_pointer_visible()) << "two hides need two shows";
    call(1);
    EXPECT_TRUE(mouse_pointer_visible());
}

TEST(MouseDriver, RangesSwapWhenGivenBackwardsAndClampThePosition) {
    FakeMachine machine;
    call(0);
    call(7, 0, 600, 10);
    call(8, 0, 352, 0);
    mouse_move_to(700, 400);
    EXPECT_EQ(mouse_column(), 600);
    EXPECT_EQ(mouse_row(), 352);
    call(7, 0, 0, 100);
    EXPECT_EQ(mouse_column(), 100);
    const MouseRegisters r = call(3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 352);
}

TEST(MouseDriver, ButtonStatusCountsPressesWithTheirPosition) {
    FakeMachine machine;
    call(0);
    mouse_move_to(40, 50);
    mouse_set_buttons(1);
    mouse_set_buttons(0);
    mouse_move_to(60, 70);
    mouse_set_buttons(3);
    MouseRegisters r = call(5, 0);
    EXPECT_EQ(r.ax, 3);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 60);
    EXPECT_EQ(r.dx, 70);
    EXPECT_EQ(call(5, 0).bx, 0) << "the count restarts after each call";
    EXPECT_EQ(call(5, 1).bx, 1);
    EXPECT_EQ(machine.host.looks, std::vector<Look>(3, Look::Mouse));
}

TEST(MouseDriver, RelativeMotionFollowsSensitivity) {
    FakeMachine machine;
    call(0);
    call(0x1A, 25, 100, 1000);
    mouse_move_by(10, 10);  // first motion: no speed known, never doubled
    EXPECT_EQ(mouse_column(), 325);
    EXPECT_EQ(mouse_row(), 120);
    mouse_move_by(1, 0);
    mouse_move_by(1, 0);  // halves add up
    EXPECT_EQ(mouse_column(), 326);
}

TEST(MouseService, ReadMouseHalvesTheColumnToEven) {
    FakeMachine machine;
    mouse_service(1);
    struct Case {
        int column;
        int16_t x;
    };
    for (const Case& c : std::vector<Case>{{3, 2}, {5, 2}, {7, 4}, {0, 0}, {1, 0}, {640, 320}, {639, 320}}) {
        mouse_move_to(c.column, 352);
        mouse_service(2);
        EXPECT_EQ(mouse_x, c.x) << c.column;
        EXPECT_EQ(mouse_y, 352);
    }
}

TEST(MouseService, InitialiseSetsTheProgramsRangesAndReadButtonsTakesTheStatus) {
    FakeMachine machine;
    EXPECT_TRUE(mouse_service(1));
    mouse_move_to(10000, 10000);
    EXPECT_EQ(mouse_column(), 640);
    EXPECT_EQ(mouse_row(), 352);
    mouse_set_buttons(3);
    mouse_service(6);
    EXPECT_EQ(button_state, 3);
    mouse_service(3);
    EXPECT_TRUE(mouse_pointer_visible());
    mouse_service(4);
    EXPECT_FALSE(mouse_pointer_visible());
    mouse_service(5);  // not a code: nothing
    EXPECT_EQ(button_state, 3);
}

TEST(MouseService, WaitForReleaseReadsUntilNoButtonIsHeld) {
    FakeMachine machine;
    mouse_service(1);
    mouse_set_buttons(1);
    int reads = 0;
    machine.host.on_each_look = [&](Look what) {
        if (what == Look::Mouse && ++reads == 3) mouse_set_buttons(0);
    };
    wait_for_release();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(button_state, 0);
}

// A person's click between two reads of the program is still seen, once;
// a press the program has read ends when the person lets go.
struct PersonClick {
    const char* name;
    std::vector<int> between_reads;  // the person's buttons before each read (-1: no change)
    std::vector<int> reads;          // what each read gives
};

void PrintTo(const PersonClick& click, std::ostream* out) { *out << click.name; }

class PersonButtons : public ::testing::TestWithParam<PersonClick> {};

TEST_P(PersonButtons, ReadsSeeWhatThePersonDid) {
    FakeMachine machine;
    mouse_service(1);
    const PersonClick& c = GetParam();
    std::size_t read = 0;
    std::vector<int> seen;
    machine.host.on_each_look = [&](Look what) {
        if (what != Look::Mouse || read >= c.between_reads.size()) return;
        const int person = c.between_reads[read++];
        if (person == -1) return;
        // A click is down and up: both come between the same two reads.
        if (person >= 4) {
            mouse_buttons_from_person(person & 3);
            mouse_buttons_from_person(0);
        } else {
            mouse_buttons_from_person(person);
        }
    };
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        mouse_service(i % 2 ? 6 : 2);  // read buttons and read mouse alike
        seen.push_back(button_state);
    }
    EXPECT_EQ(seen, c.reads);
}

INSTANTIATE_TEST_SUITE_P(Mouse, PersonButtons,
                         ::testing::Values(PersonClick{"AShortClickIsSeenAtOneRead", {4 | 1, -1, -1}, {1, 0, 0}},
                                           PersonClick{"AShortRightClick", {-1, 4 | 2, -1}, {0, 2, 0}},
                                           PersonClick{"APressSeenIsNotLengthened", {1, 0, -1}, {1, 0, 0}},
                                           PersonClick{"AHeldPressStaysDown", {1, -1, -1, 0, -1}, {1, 1, 1, 0, 0}},
                                           PersonClick{"DownUpDownBeforeARead", {4 | 1, 1, -1, 0}, {1, 1, 1, 0}},
                                           PersonClick{"TwoButtonsClickedTogether", {4 | 3, -1}, {3, 0}}),
                         [](const ::testing::TestParamInfo<PersonClick>& info) {
                             return std::string(info.param.name);
                         });

// A program that reads its buttons once a pass and the mouse between (B a
// read of the buttons, M a read of the mouse): a click taken in at a read of
// the mouse waits for the pass's read of the buttons. A program that polls
// with reads of the mouse alone sees it at those.
struct PassClick {
    const char* name;
    std::string reads;              // B or M, one letter a read
    std::vector<int> before_reads;  // as PersonClick's, one a read
    std::vector<int> seen;          // what each read gives
};

void PrintTo(const PassClick& click, std::ostream* out) { *out << click.name; }

class PersonButtonsInAPass : public ::testing::TestWithParam<PassClick> {};

TEST_P(PersonButtonsInAPass, TheReadOfTheButtonsSeesTheClick) {
    FakeMachine machine;
    mouse_service(1);
    const PassClick& c = GetParam();
    ASSERT_EQ(c.reads.size(), c.before_reads.size());
    std::size_t read = 0;
    machine.host.on_each_look = [&](Look what) {
        if (what != Look::Mouse || read >= c.before_reads.size()) return;
        const int person = c.before_reads[read++];
        if (person == -1) return;
        if (person >= 4) {
            mouse_buttons_from_person(person & 3);
            mouse_buttons_from_person(0);
        } else {
            mouse_buttons_from_person(person);
        }
    };
    std::vector<int> seen;
    for (const char kind : c.reads) {
        mouse_service(kind == 'B' ? 6 : 2);
        seen.push_back(button_state);
    }
    EXPECT_EQ(seen, c.seen);
}

// Sixteen reads of the mouse after a read of the buttons: a poll of the
// mouse alone.
const std::string kMousePoll(16, 'M');

INSTANTIATE_TEST_SUITE_P(
    Mouse, PersonButtonsInAPass,
    ::testing::Values(PassClick{"AClickAtTheReadOfTheMouseAfterTheButtons", "BMBM", {-1, 4 | 1, -1, -1}, {0, 1, 1, 0}},
                      PassClick{"AClickAmidAPassOfReadsOfTheMouse",
                                "BMMMMBM",
                                {-1, -1, 4 | 1, -1, -1, -1, -1},
                                {0, 0, 1, 1, 1, 1, 0}},
                      PassClick{"APressAtAReadOfTheMouseReleasedInThePause", "BMBM", {-1, 1, 0, -1}, {0, 1, 1, 0}},
                      PassClick{"APressSeenByTheButtonsIsNotLengthened", "BMBM", {1, 0, -1, -1}, {1, 0, 0, 0}},
                      PassClick{"AHeldPressIsDownAtEveryRead", "BMMBMB", {1, -1, -1, -1, 0, -1}, {1, 1, 1, 1, 0, 0}},
                      PassClick{"APollOfTheMouseAloneSeesAClickOnce", "B" + kMousePoll + "MM",
                                [] {
                                    std::vector<int> person(19, -1);
                                    person[17] = 4 | 1;
                                    return person;
                                }(),
                                [] {
                                    std::vector<int> seen(19, 0);
                                    seen[17] = 1;
                                    return seen;
                                }()}),
    [](const ::testing::TestParamInfo<PassClick>& info) { return std::string(info.param.name); });

TEST(MouseService, AScriptsUpIsNotHeldBack) {
    FakeMachine machine;
    mouse_service(1);
    mouse_set_buttons(1);
    mouse_set_buttons(0);
    mouse_service(6);
    EXPECT_EQ(button_state, 0);
}

// No driver: the reset goes unanswered and the program is told so; the
// screen it then shows is its own (tests/kolvane/startup_test.cpp).
TEST(MouseService, WithoutADriverInitialiseAnswersFalseAndDoesNothingElse) {
    MachineOptions options;
    options.mouse_present = false;
    FakeMachine machine(options);
    set_graphics_mode();
    EXPECT_FALSE(mouse_service(1));
    EXPECT_EQ(machine.log_lines(), std::vector<std::string>{"mode 13h"});
    EXPECT_EQ(current_mode(), VideoMode::Vga320x200);
    mouse_service(2);
    EXPECT_EQ(button_state, 0);
}

}  // namespace
}  // namespace pc
