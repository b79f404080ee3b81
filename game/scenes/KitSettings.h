#pragma once

#include <optional>

#include "engine/Translation.h"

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
    // The player's text size in percent: 100, 125 or 150 (a stored value off that list reads
    // as the nearest of them).
    static constexpr const char* TextSizeKey = "text_size";
    static constexpr int TextSizes[] = {100, 125, 150};
    static int TextSizePercent();
    // Stores the size, writes the store at once and applies it to every text.
    static void SetTextSizePercent(int percent);
    // The next size of the list, round to the first.
    static int NextTextSize(int percent);
    // No text of the game is drawn under this many points.
    static constexpr float SmallestTextPoints = 14;
    // Mutes or unmutes the sound service by the stored switch and sets the text size.
    static void Apply();

    // The language chosen in the settings ("language": "en", "de" or "es"); none for the
    // desktop's own (the setting "system", also for a value this version does not know).
    static std::optional<Lumo::Language> ChosenLanguage();
    // Stores the choice, writes the store at once and switches the texts to it.
    static void SetChosenLanguage(std::optional<Lumo::Language> language);
    // Switches the texts to the chosen language, or to the desktop's.
    static void ApplyLanguage();
};

}  // namespace Fondant::Game::Scenes
