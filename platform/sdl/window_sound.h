// The PC speaker through SDL audio: a square wave of a frequency for a time.
// The device opens at the first tone; a machine with no audio device simply
// stays silent.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace pc::window {

// What the audio thread plays; shared under the device lock.
struct ToneState {
    double frequency_hz = 0;
    int64_t samples_left = 0;
    double phase = 0;  // 0..1 through the current period
    int sample_rate = 0;
};

// Fills a buffer of signed 16-bit mono samples with the square wave, and
// silence once the tone is over.
void fill_square_wave(ToneState& tone, int16_t* samples, int count);

class Speaker {
public:
    Speaker() = default;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    ~Speaker();

    // Starts the tone, replacing any tone still sounding.
    void play(double frequency_hz, double ms);
    // Lets the device sleep a while after the last tone ran out (so its
    // tail is not cut off); now_ms is any steady clock.
    void idle(double now_ms);

private:
    bool open();

    SDL_AudioDeviceID device_ = 0;
    bool tried_ = false;
    bool running_ = false;
    double silent_since_ms_ = -1;
    ToneState tone_;
};

}  // namespace pc::window
