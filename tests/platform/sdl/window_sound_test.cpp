#include "platform/sdl/window_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> play(pc::sdl::ToneState tone, int count) {
    std::vector<int16_t> samples(count, 99);
    pc::sdl::fill_square_wave(tone, samples.data(), count);
    return samples;
}

TEST(SdlSound, SquareWaveForTheToneThenSilence) {
    // 1000 Hz at 8000 samples a second: four high, four low, for 2 ms.
    const auto samples = play({1000, 16, 0, 8000}, 24);
    for (int i = 0; i < 16; ++i) {
        if ((i / 4) % 2 == 0) {
            EXPECT_GT(samples[i], 0) << i;
        } else {
            EXPECT_LT(samples[i], 0) << i;
        }
    }
    for (int i = 16; i < 24; ++i) EXPECT_EQ(samples[i], 0) << i;
}

TEST(SdlSound, ToneTheDeviceCannotCarryIsSilent) {
    for (double hz : {0.0, -5.0, 4000.0, 30000.0}) {
        for (int16_t s : play({hz, 16, 0, 8000}, 16)) EXPECT_EQ(s, 0) << hz;
    }
}

TEST(SdlSound, WaveRunsOnAcrossBuffers) {
    pc::sdl::ToneState tone{1000, 16, 0, 8000};
    std::vector<int16_t> first(6), second(10);
    pc::sdl::fill_square_wave(tone, first.data(), 6);
    pc::sdl::fill_square_wave(tone, second.data(), 10);
    EXPECT_LT(second[0], 0);  // sample 6 is in the low half of the first period
    EXPECT_GT(second[2], 0);  // sample 8 starts the second period
    EXPECT_EQ(tone.samples_left, 0);
}

}  // namespace
