/*
 * Generates a square wave on SDL's audio thread and runs the device only around tones. play()
 * opens the device on first use, then puts a frequency and a sample count into the tone state
 * under the device lock. The audio callback counts those samples down. idle() has to be called
 * repeatedly, because only there is a finished tone noticed and the device paused.
 */
#include "platform/sdl/window_sound.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace pc::sdl {

namespace {
constexpr int16_t kAmplitude = 4000;  // about an eighth of full scale

// ALSA writes its own complaints to standard error when there is no sound
// card; SDL reaches it through the same shared library, so its error
// handler can be set here without linking it.
void quiet_alsa_handler(const char*, int, const char*, int, const char*, ...) {}

void keep_alsa_quiet() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quiet_alsa_handler);
    // The library stays loaded: SDL uses it with the handler set.
}

void audio_callback(void* user, Uint8* stream, int bytes) {
    fill_square_wave(*static_cast<ToneState*>(user), reinterpret_cast<int16_t*>(stream),
                     bytes / static_cast<int>(sizeof(int16_t)));
}
}  // namespace

void fill_square_wave(ToneState& tone, int16_t* samples, int count) {
    // Half the sample rate is the highest pitch the samples can carry; zero, negative and NaN
    // frequencies fail these comparisons too, and all of them give silence.
    const bool audible = tone.sample_rate > 0 && tone.frequency_hz > 0 && tone.frequency_hz < tone.sample_rate / 2.0;
    const double step = audible ? tone.frequency_hz / tone.sample_rate : 0;
    for (int i = 0; i < count; ++i) {
        if (tone.samples_left <= 0 || !audible) {
            samples[i] = 0;
            continue;
        }
        // The phase carries over from one buffer to the next, so the wave does not jump at the
        // seam. At 11025 Hz and 44100 samples a second the step is 0.25: two samples high, two
        // low.
        samples[i] = tone.phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        tone.phase += step;
        tone.phase -= std::floor(tone.phase);
        --tone.samples_left;
    }
    // An inaudible tone is dropped whole, so idle() sees it as over.
    if (!audible) tone.samples_left = 0;
}

Speaker::~Speaker() {
    // The assignment swaps the old id into the temporary, which closes the device as this
    // statement ends.
    device_ = AudioDevice();  // closed before the subsystem stops
    if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Speaker::open() {
    if (tried_) return static_cast<bool>(device_);
    tried_ = true;
    keep_alsa_quiet();
    subsystem_started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystem_started_) {
        std::fprintf(stderr, "%s: sound off: %s\n", program_name_.c_str(), SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    want.userdata = &tone_;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        std::fprintf(stderr, "%s: sound off: no sound device (%s)\n", program_name_.c_str(), SDL_GetError());
        return false;
    }
    device_ = AudioDevice(id);
    // SDL may grant another rate than the one requested; pitch and length both follow this one.
    tone_.sample_rate = have.freq;
    return true;
}

void Speaker::play(double frequency_hz, double ms) {
    if (!open()) return;
    SDL_LockAudioDevice(device_.id());
    tone_.frequency_hz = frequency_hz;
    // 50 ms at 44100 samples a second gives 2205 samples.
    tone_.samples_left = static_cast<int64_t>(std::llround(ms * tone_.sample_rate / 1000.0));
    SDL_UnlockAudioDevice(device_.id());
    if (!running_) SDL_PauseAudioDevice(device_.id(), 0);
    running_ = true;
    silent_since_ms_ = -1;
}

void Speaker::idle(double now_ms) {
    constexpr double kLingerMs = 250;
    if (!running_) return;
    SDL_LockAudioDevice(device_.id());
    // Zero means the last samples were handed to SDL, not that they have been heard; hence the
    // linger.
    const bool over = tone_.samples_left <= 0;
    SDL_UnlockAudioDevice(device_.id());
    if (!over) {
        silent_since_ms_ = -1;
        return;
    }
    if (silent_since_ms_ < 0) silent_since_ms_ = now_ms;
    if (now_ms - silent_since_ms_ < kLingerMs) return;
    SDL_PauseAudioDevice(device_.id(), 1);
    running_ = false;
    silent_since_ms_ = -1;
}

}  // namespace pc::sdl
