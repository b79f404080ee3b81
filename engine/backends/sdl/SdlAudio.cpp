/*
 * Plays sounds by mixing a list of voices in SDL's audio callback. Play and Stop change that list
 * under the device lock, because the callback reads it on another thread. Load converts each file
 * to the device's format once and keeps it, so mixing is plain addition of floats. The limiter
 * then scales the summed buffer. Open must succeed first: without a device, Play and Stop return
 * at once.
 */
#include "SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace Lumo {

namespace {
constexpr size_t MaxVoices = 16;
}

SdlAudio::SdlAudio() = default;

// Closing the device ends the callbacks, which use this object, before its members are destroyed.
SdlAudio::~SdlAudio() {
    if (device) {
        SDL_CloseAudioDevice(device);
    }
}

bool SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No audio: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // Allowing no changes makes SDL keep to the requested format, so the callback can count on
    // floats.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceFormat, 0);
    if (!device) {
        Log::Warning(std::string("No audio device: ") + SDL_GetError());
        return false;
    }
    // SDL opens a device paused; the callback starts from here.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Voices keep the returned pointer, so a clip must stay in the map while one plays it. A name that
// failed is remembered, which spares further reads and repeated warnings.
const SdlAudio::Clip* SdlAudio::Load(const std::string& name) {
    if (auto it = clips.find(name); it != clips.end()) {
        return &it->second;
    }
    if (failed.count(name)) {
        return nullptr;
    }
    const std::string path = (Paths::AssetsPath() / "Sounds" / (name + ".wav")).string();
    SDL_AudioSpec clipFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &clipFormat, &data, &length)) {
        Log::Warning("Sound file missing or unreadable: " + name);
        failed[name] = true;
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, clipFormat.format, clipFormat.channels, clipFormat.freq, deviceFormat.format,
                          deviceFormat.channels, deviceFormat.freq) < 0) {
        SDL_FreeWAV(data);
        Log::Warning("Sound cannot be converted: " + name);
        failed[name] = true;
        return nullptr;
    }
    // SDL converts in place and may need more room on the way: 1000 bytes with a len_mult of 4
    // take a buffer of 4000.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("Sound cannot be converted: " + name);
        failed[name] = true;
        return nullptr;
    }
    // len_cvt is filled in only by a conversion; without one the loaded length holds.
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    Clip clip;
    clip.samples.resize(bytes / sizeof(float));
    std::memcpy(clip.samples.data(), buffer.data(), clip.samples.size() * sizeof(float));
    return &clips.emplace(name, std::move(clip)).first->second;
}

void AudioLimiter::Apply(float* samples, size_t count) {
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(samples[i]));
    }
    const float needed = peak > Ceiling ? Ceiling / peak : 1.0f;
    // Drops at once when a buffer is too loud but climbs by at most Recovery per call, so the
    // volume does not jump back up. The gain carries over to the next buffer.
    gain = needed < gain ? needed : std::min(needed, gain + Recovery);
    if (gain < 1) {
        for (size_t i = 0; i < count; ++i) {
            samples[i] *= gain;
        }
    }
}

void SdlAudio::SetPaused(bool paused) {
    if (device) {
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
    }
}

void SdlAudio::Play(const std::string& name, bool loop, float gain) {
    if (!device) {
        return;
    }
    const Clip* clip = Load(name);
    // An empty clip must not become a voice: looping, it would read a sample that does not exist.
    if (!clip || clip->samples.empty()) {
        return;
    }
    // Taken after Load, so reading a file does not hold up the callback.
    SDL_LockAudioDevice(device);
    if (voices.size() >= MaxVoices) {
        // The oldest effect gives way; a looping track keeps playing.
        auto oldest = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.loop; });
        // Voices stand in starting order, so the first match is the oldest. If all of them loop,
        // the first gives way.
        voices.erase(oldest != voices.end() ? oldest : voices.begin());
    }
    voices.push_back({clip, name, 0, loop, gain});
    SDL_UnlockAudioDevice(device);
}

void SdlAudio::Stop(const std::string& name) {
    if (!device) {
        return;
    }
    SDL_LockAudioDevice(device);
    std::erase_if(voices, [&](const Voice& v) { return v.name == name; });
    SDL_UnlockAudioDevice(device);
}

// SDL holds the device lock during this call. The length is in bytes: 512 frames of two floats
// make 4096, so count is 1024.
void SdlAudio::Callback(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t count = static_cast<size_t>(length) / sizeof(float);
    // SDL does not clear the buffer, and the voices are added onto it.
    std::fill(out, out + count, 0.0f);
    for (Voice& v : audio->voices) {
        const std::vector<float>& s = v.clip->samples;
        for (size_t i = 0; i < count; ++i) {
            if (v.position >= s.size()) {
                if (!v.loop) {
                    break;
                }
                // Wrapping inside the loop lets a short clip repeat several times within one
                // buffer without a gap.
                v.position = 0;
            }
            out[i] += s[v.position++] * v.gain;
        }
    }
    std::erase_if(audio->voices,
                  [](const Voice& v) { return !v.loop && v.position >= v.clip->samples.size(); });
    audio->limiter.Apply(out, count);
}

}  // namespace Lumo
