// When a host may sleep at a look: only while the program spins on input,
// told on a fake clock.
#include "platform/runner/spin_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::runner::SpinWatch;

// A program's loop: `looks` looks a pass, `work_ms` of work before each,
// `host_ms` the host takes at each, and a pause after every pass or not.
struct Loop {
    std::string name;
    int looks;
    double work_ms;
    double host_ms;
    bool pauses;
    bool spins;  // whether the host may sleep in it
};

TEST(SpinWatch, SleepsOnlyWhereTheProgramSpinsOnInput) {
    const std::vector<Loop> loops = {
        {"a key-reading loop", 1, 0.01, 0, false, true},
        {"a key-reading loop the host sleeps in", 1, 0.01, 16, false, true},
        {"a mouse poll of two reads", 2, 0.05, 0, false, true},
        {"the palette editor's pass: eight reads, then 80 ms", 8, 0.2, 0, true, false},
        {"a loop that draws between its looks", 1, 3, 0, false, false},
    };
    for (const Loop& loop : loops) {
        SpinWatch watch;
        double now = 0;
        bool slept = false;
        for (int pass = 0; pass < 200; ++pass) {
            for (int i = 0; i < loop.looks; ++i) {
                now += loop.work_ms;
                slept |= watch.look_begins(now);
                now += loop.host_ms;
                watch.look_ends(now);
            }
            if (loop.pauses) {
                watch.interrupt();
                now += 80;
            }
        }
        EXPECT_EQ(slept, loop.spins) << loop.name;
    }
}

TEST(SpinWatch, ItTakesARunOfCloseLooks) {
    SpinWatch watch;
    double now = 0;
    for (int i = 0; i < SpinWatch::kCloseLooks; ++i) {
        EXPECT_FALSE(watch.look_begins(now)) << i;
        watch.look_ends(now += 0.1);
    }
    EXPECT_TRUE(watch.look_begins(now + 0.1));
}

// New input, or a pause, and the program runs free again until it has
// spun a while.
TEST(SpinWatch, InputOrAPauseEndsTheSpin) {
    SpinWatch watch;
    double now = 0;
    for (int i = 0; i <= SpinWatch::kCloseLooks; ++i) {
        watch.look_begins(now);
        watch.look_ends(now += 0.1);
    }
    ASSERT_TRUE(watch.spinning());
    watch.interrupt();
    EXPECT_FALSE(watch.spinning());
    EXPECT_FALSE(watch.look_begins(now + 0.1));
}

}  // namespace
