#include "platform/sdl/window_sound.h"

#include <cmath>

namespace pc::window {

namespace {
constexpr int16_t kAmplitude = 4000;  // about an eighth of full scale

void audio_callback(void* user, Uint8* stream, int bytes) {
    fill_square_wave(*static_cast<ToneState*>(user), reinterpret_cast<int16_t*>(stream),
                     bytes / static_cast<int>(sizeof(int16_t)));
}
}  // namespace

void fill_square_wave(ToneState& tone, int16_t* samples, int count) {
    const bool audible = tone.sample_rate > 0 && tone.frequency_hz > 0 &&
                         tone.frequency_hz < tone.sample_rate / 2.0;
    const double step = audible ? tone.frequency_hz / tone.sample_rate : 0;
    for (int i = 0; i < count; ++i) {
        if (tone.samples_left <= 0 || !audible) {
            samples[i] = 0;
            continue;
        }
        samples[i] = tone.phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        tone.phase += step;
        tone.phase -= std::floor(tone.phase);
        --tone.samples_left;
    }
    if (!audible) tone.samples_left = 0;
}

Speaker::~Speaker() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Speaker::open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    want.userdata = &tone_;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return false;
    tone_.sample_rate = have.freq;
    return true;
}

void Speaker::play(double frequency_hz, double ms) {
    if (!open()) return;
    SDL_LockAudioDevice(device_);
    tone_.frequency_hz = frequency_hz;
    tone_.samples_left = static_cast<int64_t>(std::llround(ms * tone_.sample_rate / 1000.0));
    SDL_UnlockAudioDevice(device_);
    if (!running_) SDL_PauseAudioDevice(device_, 0);
    running_ = true;
    silent_since_ms_ = -1;
}

void Speaker::idle(double now_ms) {
    constexpr double kLingerMs = 250;
    if (!running_) return;
    SDL_LockAudioDevice(device_);
    const bool over = tone_.samples_left <= 0;
    SDL_UnlockAudioDevice(device_);
    if (!over) {
        silent_since_ms_ = -1;
        return;
    }
    if (silent_since_ms_ < 0) silent_since_ms_ = now_ms;
    if (now_ms - silent_since_ms_ < kLingerMs) return;
    SDL_PauseAudioDevice(device_, 1);
    running_ = false;
    silent_since_ms_ = -1;
}

}  // namespace pc::window
