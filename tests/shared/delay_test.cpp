// The calibrated delay: the first call of a run measures loops per tick and
// lasts one to two ticks; later calls wait the passes the old busy loop
// would have run, on the platform clock.
#include "shared/delay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/pc/host.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

constexpr double kTickMs = 1000.0 / 18.2;

TEST(CalibratedDelay, PassCountIsRoundedProductOverFiftyFive) {
    struct Case {
        float ms;
        int32_t loops, passes;
    };
    const std::vector<Case> cases = {
        {100, 55, 100},
        {100, 100, 181},
        {80, 1, 1},
        {300, 1, 5},
        {0.5f, 1, 0},
        // A product beyond 32 bits is held at the largest count, not wrapped.
        {300, 20'000'000, 2147483520 / 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        EXPECT_EQ(shared::pause_passes(c.ms, c.loops), c.passes);
    }
}

class DelayTest : public ::testing::Test {
protected:
    void SetUp() override { shared::reset_calibrated_delay(); }
    pc::testing::FakeMachine machine;
};

TEST_F(DelayTest, FirstCallCalibratesForOneToTwoTicksWhateverItsDuration) {
    for (float ms : {0.0f, 250.0f}) {
        SCOPED_TRACE(ms);
        shared::reset_calibrated_delay();
        double start = machine.host.clock_ms;
        shared::calibrated_delay(ms);
        double took = machine.host.clock_ms - start;
        EXPECT_GE(took, kTickMs - 1);
        EXPECT_LE(took, 2 * kTickMs + 1);
        EXPECT_TRUE(machine.host.pauses.empty());
        // One poll of the tick byte a millisecond: about 55 a tick.
        EXPECT_GE(shared::loops_per_tick(), 50);
        EXPECT_LE(shared::loops_per_tick(), 60);
    }
}

TEST_F(DelayTest, LaterCallsPauseThePassesOnThePlatformClock) {
    shared::calibrated_delay(0);
    int32_t loops = shared::loops_per_tick();
    std::size_t looks = machine.host.looks.size();
    shared::calibrated_delay(0);
    EXPECT_EQ(machine.host.looks.size(), looks);  // a zero pause reads no tick
    EXPECT_TRUE(machine.host.pauses.empty());

    shared::calibrated_delay(300);
    ASSERT_EQ(machine.host.pauses.size(), 1u);
    double expected = double(shared::pause_passes(300, loops)) / loops * kTickMs;
    EXPECT_NEAR(machine.host.pauses[0].ms, expected, 1e-6);
    EXPECT_NEAR(machine.host.pauses[0].ms, 300, 10);
}

TEST_F(DelayTest, KeyboardRepeatSetUpRecalibratesEveryRun) {
    shared_test::use_form(shared_test::Form::Kolvane);
    shared::calibrated_delay(0);
    shared::keyboard_repeat_setup();
    EXPECT_TRUE(machine.host.pauses.empty());  // its delay was the calibration
    EXPECT_GE(shared::loops_per_tick(), 1);
}

}  // namespace
