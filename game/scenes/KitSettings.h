#pragma once

namespace Fondant::Game::Scenes {

// The sound and music switches, kept in the engine's settings store (1 = on). Sound off mutes
// the sound service; music has no player of its own yet, so only its switch is kept.
class KitSettings {
public:
    static bool SoundEnabled();
    static bool MusicEnabled();
    // Each stores the switch, writes the store at once and applies it.
    static void SetSoundEnabled(bool enabled);
    static void SetMusicEnabled(bool enabled);
    // Mutes or unmutes the sound service by the stored switch.
    static void Apply();
};

}  // namespace Fondant::Game::Scenes
