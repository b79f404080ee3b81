#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace Lumo {

// Keeps a mixed buffer under `Ceiling` without clipping: the whole buffer is turned down as
// far as its peak needs at once, and comes back up gently over the following buffers.
struct AudioLimiter {
    static constexpr float Ceiling = 0.9f;
    static constexpr float Recovery = 0.05f;  // gain regained per buffer
    float gain = 1;
    void Apply(float* samples, size_t count);
};

// Plays WAV clips from assets/Sounds/<name>.wav on one SDL audio device, mixing a few voices
// and one music track below them. Clips load on first use; a clip that fails to load is
// reported once and stays silent.
class SdlAudio {
public:
    // Levels of the two channels: effects leave headroom for each other, music sits below.
    static constexpr float EffectsGain = 0.5f;
    static constexpr float MusicGain = 0.3f;

    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Open();  // false (with a warning) when there is no audio device
    void Play(const std::string& name, bool loop, float gain = EffectsGain);
    void Stop(const std::string& name);
    // Silence without losing place, while the window has no focus or is minimised.
    void SetPaused(bool paused);

private:
    struct Clip {
        std::vector<float> samples;  // interleaved, device rate and channels
    };
    struct Voice {
        const Clip* clip;
        std::string name;
        size_t position;
        bool loop;
        float gain;
    };
    static void Callback(void* self, Uint8* stream, int length);
    const Clip* Load(const std::string& name);

    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec deviceFormat{};
    std::map<std::string, Clip> clips;
    std::map<std::string, bool> failed;
    std::vector<Voice> voices;  // guarded by the device lock
    AudioLimiter limiter;       // used by the callback only
};

}  // namespace Lumo
