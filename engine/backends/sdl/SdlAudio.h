#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace Lumo {

// Plays WAV clips from assets/Sounds/<name>.wav on one SDL audio device, mixing a few voices.
// Clips load on first use; a clip that fails to load is reported once and stays silent.
class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Open();  // false (with a warning) when there is no audio device
    void Play(const std::string& name, bool loop);
    void Stop(const std::string& name);

private:
    struct Clip {
        std::vector<float> samples;  // interleaved, device rate and channels
    };
    struct Voice {
        const Clip* clip;
        std::string name;
        size_t position;
        bool loop;
    };
    static void Callback(void* self, Uint8* stream, int length);
    const Clip* Load(const std::string& name);

    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec deviceFormat{};
    std::map<std::string, Clip> clips;
    std::map<std::string, bool> failed;
    std::vector<Voice> voices;  // guarded by the device lock
};

}  // namespace Lumo
