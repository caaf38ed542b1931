// When an interactive host wakes a program that spins on input or pauses,
// told on a fake clock: the pacer's decisions alone, without a host.
#include "platform/runner/pacer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using pc::Look;
using pc::runner::Pacer;
using pc::runner::PaceSettings;

constexpr double kFrame = 1000.0 / 60, kSpinLook = 1000.0 / 30;

// The page's figures: a quiet spin looks seldom, a pause sleeps to its end.
PaceSettings page() {
    PaceSettings pace;
    pace.quiet_spin_look_ms = 250;
    pace.pause_sleep_ms = std::numeric_limits<double>::infinity();
    return pace;
}

struct WakeCase {
    std::string name;
    PaceSettings pace;
    double input_at, presented_at, now;
    Look what;
    bool frame_waiting;
    std::optional<double> step_due;
    double wake;
};

Pacer pacer_at(const WakeCase& c) {
    Pacer pacer(c.pace);
    pacer.input_changed({}, -1e9);
    pacer.input_changed({.keys_taken = 1}, c.input_at);
    pacer.presented(c.presented_at);
    return pacer;
}

TEST(Pacer, ASpinningProgramWakesForItsAnswerItsStepOrASpinsWhile) {
    const std::vector<WakeCase> cases = {
        {"a spin looks at its own pace", {}, 0, 0, 1000, Look::Keyboard, false, {}, 1000 + kSpinLook},
        {"a tick poll waits a millisecond", {}, 0, 0, 1000, Look::Tick, false, {}, 1001},
        {"an answer to input goes out at the next frame", {}, 990, 995, 1000, Look::Keyboard, true, {}, 995 + kFrame},
        {"an answer whose frame time is over goes out now", {}, 990, 900, 1000, Look::Mouse, true, {}, 1000},
        {"a picture long after input waits for the spin's look",
         {},
         500,
         995,
         1000,
         Look::Keyboard,
         true,
         {},
         1000 + kSpinLook},
        {"a script step due sooner wakes it", {}, 0, 0, 1000, Look::Keyboard, false, 1010, 1010},
        {"an overdue step wakes it now, not in the past", {}, 0, 0, 1000, Look::Keyboard, false, 900, 1000},
        {"the page's quiet spin looks seldom", page(), 0, 0, 1000, Look::Keyboard, false, {}, 1250},
        {"the page's spin that answers input looks often",
         page(),
         900,
         0,
         1000,
         Look::Keyboard,
         false,
         {},
         1000 + kSpinLook},
        {"the page's spin that just showed something looks often",
         page(),
         0,
         900,
         1000,
         Look::Mouse,
         false,
         {},
         1000 + kSpinLook},
        {"the page's quiet tick poll still waits a millisecond", page(), 0, 0, 1000, Look::Tick, false, {}, 1001},
    };
    for (const WakeCase& c : cases) {
        const Pacer pacer = pacer_at(c);
        EXPECT_DOUBLE_EQ(pacer.spin_wake(c.what, c.now, c.frame_waiting, c.step_due), c.wake) << c.name;
    }
}

TEST(Pacer, APauseSleepsToItsEndOrTheNextThingDue) {
    struct PauseCase {
        std::string name;
        PaceSettings pace;
        double presented_at, now, end;
        bool frame_waiting;
        std::optional<double> step_due;
        double wake;
    };
    const std::vector<PauseCase> cases = {
        {"the window wakes once a frame to take in its events", {}, 0, 1000, 1500, false, {}, 1000 + kFrame},
        {"a short pause ends on time", {}, 0, 1000, 1005, false, {}, 1005},
        {"a frame that waits goes out when its time comes", {}, 995, 1000, 1500, true, {}, 995 + kFrame},
        {"a script step inside the pause", {}, 0, 1000, 1500, false, 1003, 1003},
        {"the page sleeps to the pause's end", page(), 0, 1000, 1500, false, {}, 1500},
        {"the page wakes for a script step", page(), 0, 1000, 1500, false, 1200, 1200},
    };
    for (const PauseCase& c : cases) {
        Pacer pacer(c.pace);
        pacer.presented(c.presented_at);
        EXPECT_DOUBLE_EQ(pacer.pause_wake(c.end, c.now, c.frame_waiting, c.step_due), c.wake) << c.name;
    }
}

// New input ends a spin at once: the host must not sleep on the look that
// took it in, nor on the looks right after.
TEST(Pacer, InputEndsASpin) {
    Pacer pacer{PaceSettings{}};
    double now = 0;
    bool spinning = false;
    for (int look = 0; look < 40; ++look) {
        now += 0.01;
        spinning = pacer.look_begins(now);
        pacer.input_changed({}, now);
        pacer.look_ends(now);
    }
    ASSERT_TRUE(spinning);
    pacer.look_begins(now);
    EXPECT_TRUE(pacer.input_changed({.keys_waiting = 1}, now));
    pacer.look_ends(now);
    EXPECT_FALSE(pacer.look_begins(now + 0.01));
    EXPECT_FALSE(pacer.input_changed({.keys_waiting = 1}, now + 0.01)) << "the same input again is no news";
}

// What the host took in on its own (a window's first events, here a pointer
// that entered) ends no spin, yet the picture drawn next is answered at
// the next frame, not at the spin's while.
TEST(Pacer, WhatTheHostTookInQuietlyEndsNoSpin) {
    Pacer pacer{PaceSettings{}};
    double now = 0;
    bool spinning = false;
    for (int look = 0; look < 40; ++look) {
        now += 0.01;
        spinning = pacer.look_begins(now);
        pacer.input_changed({}, now);
        pacer.look_ends(now);
    }
    ASSERT_TRUE(spinning);
    pacer.take_in_quietly({.mouse_column = 300, .mouse_row = 90}, now);
    EXPECT_TRUE(pacer.look_begins(now + 0.01));
    EXPECT_FALSE(pacer.input_changed({.mouse_column = 300, .mouse_row = 90}, now + 0.01));
    pacer.look_ends(now + 0.01);
    EXPECT_DOUBLE_EQ(pacer.spin_wake(Look::Keyboard, now + 0.01, true, {}), now + 0.01);
}

// A key pressed again whose release never came goes up first, so it never
// sticks; focus lost lets every held key go, in the order they went down.
TEST(HeldKeys, ALostReleaseIsMadeGoodAndFocusLostLetsAllGo) {
    pc::runner::HeldKeys<std::string> held;
    const pc::KeyStroke a{'a', 0x1E}, a_again{'A', 0x1E}, b{'b', 0x30};
    EXPECT_FALSE(held.went_down("KeyA", a));
    EXPECT_FALSE(held.went_down("KeyB", b));
    const std::optional<pc::KeyStroke> lost = held.went_down("KeyA", a_again);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->ascii, 'a');
    EXPECT_FALSE(held.went_up("KeyC"));
    const std::vector<pc::KeyStroke> let_go = held.release_all();
    ASSERT_EQ(let_go.size(), 2u);
    EXPECT_EQ(let_go[0].ascii, 'b');
    EXPECT_EQ(let_go[1].ascii, 'A');
    EXPECT_TRUE(held.release_all().empty());
}

}  // namespace
