#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "tests/platform/pc/fake_host.h"

namespace pc {
namespace {

using testing::FakeMachine;

constexpr KeyStroke kA{'a', 0x1E};
constexpr KeyStroke kUp{0, 0x48};

// Keys read until none is waiting.
std::vector<std::string> drain() {
    std::vector<std::string> keys;
    for (std::string key = read_key(); !key.empty(); key = read_key()) keys.push_back(key);
    return keys;
}

TEST(Keyboard, ReadKeyGivesNothingOneCharacterOrZeroAndScan) {
    FakeMachine machine;
    EXPECT_EQ(read_key(), "");
    key_press(kA);
    key_press(kUp);
    EXPECT_EQ(read_key(), "a");
    EXPECT_EQ(read_key(), std::string("\0H", 2));
    EXPECT_EQ(read_key(), "");
    EXPECT_EQ(keys_taken(), 2u);
    EXPECT_EQ(machine.host.looks, (std::vector<Look>(4, Look::Keyboard)));
}

TEST(Keyboard, BufferHoldsFifteenKeysAndDropsMoreWithABeep) {
    FakeMachine machine;
    for (int i = 0; i < 17; ++i) key_press({static_cast<uint8_t>('a' + i), 0});
    EXPECT_EQ(keys_waiting(), 15);
    EXPECT_EQ(machine.host.bells, 2);
    const auto keys = drain();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front(), "a");
    EXPECT_EQ(keys.back(), "o");
}

TEST(Keyboard, AKeyHandedOverAtTheDiscardsLookSurvivesIt) {
    FakeMachine machine;
    key_press(kA);
    machine.host.on_each_look = [](Look) { key_press(kUp); };
    discard_pending_keys();
    machine.host.on_each_look = nullptr;
    EXPECT_EQ(keys_taken(), 1u);
    EXPECT_EQ(read_key(), std::string("\0H", 2));
}

TEST(Keyboard, DiscardEmptiesTheBufferAndCountsTheKeysTaken) {
    FakeMachine machine;
    for (int i = 0; i < 15; ++i) key_press(kA);
    discard_pending_keys();
    EXPECT_EQ(keys_waiting(), 0);
    EXPECT_EQ(keys_taken(), 15u);
    EXPECT_EQ(read_key(), "");
    // The ring goes on from where head and tail now stand.
    for (int i = 0; i < 15; ++i) key_press({static_cast<uint8_t>('a' + i), 0});
    EXPECT_EQ(keys_waiting(), 15);
    EXPECT_EQ(drain().size(), 15u);
    EXPECT_EQ(machine.host.bells, 0);
}

// The times (program clock, ms) at which a key held from 0 for held_ms
// entered the buffer, the clock moving 1 ms per look.
std::vector<double> repeat_times(FakeMachine& machine, double held_ms) {
    std::vector<double> times;
    key_down(kA);
    while (machine.host.clock_ms < held_ms) {
        if (!read_key().empty()) times.push_back(machine.host.clock_ms);
    }
    key_up(kA);
    return times;
}

// Alt with keypad digits: the decimal code, modulo 256, typed with scan 0
// when Alt goes up; a code of 0 types nothing; another key starts afresh.
TEST(Keyboard, AltWithKeypadDigitsTypesTheCodeWhenAltGoesUp) {
    FakeMachine machine;
    const struct {
        const char* what;
        std::vector<int> digits;
        std::vector<std::string> keys;
    } cases[] = {
        {"6 5", {6, 5}, {"A"}},         {"1 2 8", {1, 2, 8}, {"\x80"}},
        {"2 5 5", {2, 5, 5}, {"\xFF"}}, {"3 2 1: modulo 256", {3, 2, 1}, {"A"}},
        {"0 0 9", {0, 0, 9}, {"\t"}},   {"2 5 6: 0 types nothing", {2, 5, 6}, {}},
        {"no digit", {}, {}},
    };
    for (const auto& c : cases) {
        for (int digit : c.digits) alt_keypad_digit(digit);
        EXPECT_EQ(keys_waiting(), 0) << c.what;
        alt_released();
        EXPECT_EQ(drain(), c.keys) << c.what;
    }
    alt_keypad_digit(6);
    key_press(kA);  // Alt+A: the code starts afresh
    alt_keypad_digit(6);
    alt_keypad_digit(6);
    alt_released();
    alt_released();  // a second release types nothing more
    EXPECT_EQ(drain(), (std::vector<std::string>{"a", "B"}));
}

TEST(Keyboard, CtrlBreakEmptiesTheBufferAndLeavesZeroZero) {
    FakeMachine machine;
    key_press(kA);
    key_press(kUp);
    const uint64_t taken = keys_taken();
    ctrl_break();
    EXPECT_EQ(keys_waiting(), 1);
    EXPECT_EQ(keys_taken(), taken + 2);
    EXPECT_EQ(read_key(), std::string("\0\0", 2));
    key_press(KeyStroke{});  // a script's or a recording's Break
    key_press(kA);
    EXPECT_EQ(drain(), (std::vector<std::string>{std::string("\0\0", 2), "a"}));
}

TEST(Typematic, DefaultRepeatsAfter500MsAtTenPointNinePerSecond) {
    FakeMachine machine;
    const auto times = repeat_times(machine, 1000);
    // The press itself, then 500, 591.7, 683.5, ... : 6 repeats by 1000 ms.
    ASSERT_EQ(times.size(), 7u);
    EXPECT_LE(times[0], 1);
    EXPECT_NEAR(times[1], 500, 1.01);
    EXPECT_NEAR(times[2] - times[1], 1000 / 10.9, 1.01);
    EXPECT_NEAR(times[6], 500 + 5 * 1000 / 10.9, 1.01);
}

TEST(Typematic, RateByteZeroGives250MsThenThirtyPerSecond) {
    FakeMachine machine;
    keyboard_port_write(0xF3);
    keyboard_port_write(0x00);
    const auto times = repeat_times(machine, 1000);
    // The press, then 250 ms and every 33.3 ms: 23 repeats up to 983.3 ms.
    ASSERT_EQ(times.size(), 24u);
    EXPECT_NEAR(times[1], 250, 1.01);
    EXPECT_NEAR(times[2] - times[1], 1000.0 / 30, 1.01);
}

TEST(Typematic, DelayAndRateBitsFollowTheTable) {
    struct Case {
        uint8_t byte;
        double delay_ms, per_second;
    };
    for (const Case& c : std::vector<Case>{{0x1F, 250, 2.0}, {0x60, 1000, 30.0}, {0x4B, 750, 10.9}}) {
        FakeMachine machine;
        machine.host.look_step_ms = 0.5;
        keyboard_port_write(0xF3);
        keyboard_port_write(c.byte);
        const auto times = repeat_times(machine, c.delay_ms + 2000 / c.per_second + 0.25);
        ASSERT_EQ(times.size(), 4u) << int(c.byte);
        EXPECT_NEAR(times[1], c.delay_ms, 0.51);
        EXPECT_NEAR(times[3] - times[1], 2000 / c.per_second, 0.51);
    }
}

TEST(Typematic, RepeatsCatchUpAfterAPauseAndStopAtKeyUp) {
    FakeMachine machine;
    key_down(kA);
    pause_ms(1000);  // 500, 591.7, ... 958.7: six repeats fall in the pause
    EXPECT_EQ(keys_waiting(), 7);
    key_up(kA);
    pause_ms(1000);
    EXPECT_EQ(keys_waiting(), 7);
    // A second key_down of the same held key is the host's own repeat: ignored.
    discard_pending_keys();
    key_down(kA);
    key_down(kA);
    EXPECT_EQ(keys_waiting(), 1);
}

TEST(Typematic, AReleaseFirstBringsTheRepeatsThatFellDueBeforeIt) {
    FakeMachine machine;
    key_down(kA);
    machine.host.clock_ms += 1000;  // time passed while the program did not look
    key_up(kA);
    EXPECT_EQ(keys_waiting(), 7) << "the press and the six repeats up to 958.7 ms";
}

TEST(Typematic, AKeyHeldSixtyMsCountsAsSixtyHoweverLateItsEventsCome) {
    FakeMachine machine;
    machine.host.clock_ms = 100;
    key_down_at(kA, 100);
    machine.host.clock_ms = 500;  // the host was busy: the release is seen at 500
    key_up_at(kA, 160);
    EXPECT_EQ(keys_waiting(), 1) << "the press alone";
    // A press seen late repeats from when it happened, and a release told as
    // later than now ends it now.
    key_down_at(kUp, 0);
    machine.host.clock_ms = 1000;
    key_up_at(kUp, 5000);
    EXPECT_EQ(keys_waiting(), 1 + 1 + 6) << "the Up press and its repeats from 500 to 958.7 ms";
}

TEST(Typematic, OnlyTheRateByteAfterF3hChangesTheSetting) {
    FakeMachine machine;
    keyboard_port_write(0x00);                         // no command before it: nothing happens
    EXPECT_EQ(repeat_times(machine, 600).size(), 3u);  // the press, 500 and 591.7 ms
}

TEST(Clock, TickByteAndSecondsFollowTheProgramClock) {
    FakeMachine machine;
    machine.host.look_step_ms = 0;
    struct Case {
        double now_ms;
        int tick;
        float seconds;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0.0f},
                                           {54, 0, 0.0f},
                                           {55, 1, 1 / 18.2f},
                                           {1000, 18, 18 / 18.2f},
                                           {14100, 0, 256 / 18.2f},
                                           {3600000, 65520 & 0xFF, 65520 / 18.2f}}) {
        machine.host.clock_ms = c.now_ms;
        EXPECT_EQ(tick_byte(), c.tick) << c.now_ms;
        EXPECT_FLOAT_EQ(seconds_since_midnight(), c.seconds) << c.now_ms;
    }
    EXPECT_EQ(machine.host.looks, std::vector<Look>(12, Look::Tick));
}

TEST(Clock, WaitForKeyOrTimePausesOnlyWithoutAKeyAndKeepsTheKey) {
    FakeMachine machine;
    wait_for_key_or_time(2);
    ASSERT_EQ(machine.host.pauses.size(), 1u);
    EXPECT_EQ(machine.host.pauses[0].ms, 2000);
    EXPECT_TRUE(machine.host.pauses[0].wake_on_key);
    key_press(kA);
    wait_for_key_or_time(2);
    EXPECT_EQ(machine.host.pauses.size(), 1u);
    EXPECT_EQ(read_key(), "a");
}

TEST(Sound, ToneIsLoggedSoundedAndWaitedForAndBeepRingsTheBell) {
    FakeMachine machine;
    tone(440, 18.2);
    tone(1000.5, 1);
    beep();
    EXPECT_EQ(machine.log_lines(), (std::vector<std::string>{"tone 440 18.2", "tone 1000.5 1", "beep"}));
    ASSERT_EQ(machine.host.sounds.size(), 2u);
    EXPECT_NEAR(machine.host.sounds[0].ms, 1000, 1e-9);
    EXPECT_NEAR(machine.host.clock_ms, 1000 + 1000 / 18.2, 1e-9);
    EXPECT_EQ(machine.host.bells, 1);
}

TEST(Random, TheSameSeedGivesTheSameSequenceInRange) {
    FakeMachine machine;
    auto sequence = [](double seed) {
        seed_random(seed);
        std::vector<float> values;
        for (int i = 0; i < 1000; ++i) values.push_back(next_random());
        return values;
    };
    const auto first = sequence(12345.5);
    EXPECT_EQ(sequence(12345.5), first);
    EXPECT_NE(sequence(12346), first);
    for (float v : first) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace pc
