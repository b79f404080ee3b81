#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

// The sound service: clips are registered by name and played by name. Headless it records
// what was played; the SDL backend installs an output that makes sound.
class Audio {
public:
    static void AddSounds(const std::vector<std::string>& names);
    static void RemoveSounds(const std::vector<std::string>& names);
    static bool IsRegistered(std::string_view name);
    // An unregistered name logs a warning and plays nothing.
    static void PlaySound(std::string_view name, bool loop = false);
    static void StopSound(std::string_view name);
    static void SetMuted(bool muted);
    static bool Muted();

    struct Played {
        std::string name;
        bool loop;
    };
    static const std::vector<Played>& History();  // bounded; oldest first
    static int PlayCount(std::string_view name);
    static void ClearHistory();

    // Background music: one looping track at a time, with a switch of its own, apart from the
    // sound effects and their switch.
    static void PlayMusic(std::string_view name);
    static void StopMusic();
    static void SetMusicMuted(bool muted);
    static bool MusicMuted();
    static const std::string& CurrentMusic();
    // A track is chosen and its switch is on.
    static bool MusicPlaying();

    enum class Channel { Effects, Music };
    using Output = std::function<void(const std::string& name, bool loop, bool stop, Channel channel)>;
    static void SetOutput(Output output);
    static void Reset();  // forget clips and history (engine start)
};

}  // namespace Lumo
