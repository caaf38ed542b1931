// The PC speaker through SDL audio: a square wave of a frequency for a time.
// The device opens at the first tone; a machine with no audio device says
// "sound off" once on standard error and stays silent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>

namespace pc::sdl {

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

// An open audio device, closed by its owner.
class AudioDevice {
public:
    AudioDevice() = default;
    explicit AudioDevice(SDL_AudioDeviceID id) : id_(id) {}
    AudioDevice(AudioDevice&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    AudioDevice& operator=(AudioDevice&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    ~AudioDevice() {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
    }
    SDL_AudioDeviceID id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    SDL_AudioDeviceID id_ = 0;
};

class Speaker {
public:
    // The name goes before the "sound off" line ("tavorin: sound off ...").
    explicit Speaker(std::string program_name = "drevin") : program_name_(std::move(program_name)) {}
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

    std::string program_name_;
    bool tried_ = false;
    bool subsystem_started_ = false;
    bool running_ = false;
    double silent_since_ms_ = -1;
    ToneState tone_;
    AudioDevice device_;  // declared last: closed first, while tone_ still lives
};

}  // namespace pc::sdl
