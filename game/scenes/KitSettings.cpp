/*
 * Keeps the choices for sound, music, text size and language in the settings store and passes them
 * on to the engine. Each setter stores, saves and then applies by reading the store back, so no
 * second copy of a value is held here. Apply covers all of them but the language, which goes
 * through ApplyLanguage.
 */
#include "scenes/KitSettings.h"

#include "common/PuzzleMatchManager.h"
#include "core/BackgroundMusic.h"
#include "engine/Audio.h"
#include "engine/Settings.h"
#include "engine/ui/Text.h"

#include <cstdlib>

#include <string>

namespace Fondant::Game::Scenes {

using Common::PuzzleMatchManager;

bool KitSettings::SoundEnabled() {
    // A switch that was never stored counts as on, and so does any value other than 0.
    return Lumo::Settings::GetInt(PuzzleMatchManager::SoundEnabledKey, 1) != 0;
}

bool KitSettings::MusicEnabled() {
    return Lumo::Settings::GetInt(PuzzleMatchManager::MusicEnabledKey, 1) != 0;
}

void KitSettings::SetSoundEnabled(bool enabled) {
    Lumo::Settings::SetInt(PuzzleMatchManager::SoundEnabledKey, enabled ? 1 : 0);
    Lumo::Settings::Save();
    Apply();
}

void KitSettings::SetMusicEnabled(bool enabled) {
    Lumo::Settings::SetInt(PuzzleMatchManager::MusicEnabledKey, enabled ? 1 : 0);
    Lumo::Settings::Save();
    Apply();
}

int KitSettings::TextSizePercent() {
    const int stored = Lumo::Settings::GetInt(TextSizeKey, TextSizes[0]);
    int best = TextSizes[0];
    for (const int size : TextSizes) {
        // A stored 110 is 10 away from 100 and 15 from 125, so it reads as 100; a stored 140 reads
        // as 150.
        if (std::abs(size - stored) < std::abs(best - stored)) {
            best = size;
        }
    }
    return best;
}

void KitSettings::SetTextSizePercent(int percent) {
    // Stored as given, even off the list; TextSizePercent picks the nearest size on reading.
    Lumo::Settings::SetInt(TextSizeKey, percent);
    Lumo::Settings::Save();
    Apply();
}

int KitSettings::NextTextSize(int percent) {
    // Ends one short of the last entry, so 150 falls through to 100, as does a value off the list;
    // 100 gives 125.
    for (size_t i = 0; i + 1 < std::size(TextSizes); ++i) {
        if (TextSizes[i] == percent) {
            return TextSizes[i + 1];
        }
    }
    return TextSizes[0];
}

void KitSettings::Apply() {
    Lumo::UI::Text::SetMinimumPoints(SmallestTextPoints);
    // 125 percent becomes a scale of 1.25.
    Lumo::UI::Text::SetSizeScale(static_cast<float>(TextSizePercent()) / 100.0f);
    Lumo::Audio::SetMuted(!SoundEnabled());
    Core::BackgroundMusic::SetEnabled(MusicEnabled());
    Core::BackgroundMusic::EnsureExists();
}

namespace {
constexpr const char* LanguageKey = "language";
constexpr const char* SystemLanguage = "system";
}  // namespace

std::optional<Lumo::Language> KitSettings::ChosenLanguage() {
    const std::string value = Lumo::Settings::GetString(LanguageKey, SystemLanguage);
    for (Lumo::Language language :
         {Lumo::Language::English, Lumo::Language::German, Lumo::Language::Spanish}) {
        if (value == Lumo::Translation::Code(language)) {
            return language;
        }
    }
    return std::nullopt;
}

void KitSettings::SetChosenLanguage(std::optional<Lumo::Language> language) {
    Lumo::Settings::SetString(LanguageKey, language ? Lumo::Translation::Code(*language) : SystemLanguage);
    Lumo::Settings::Save();
    ApplyLanguage();
}

void KitSettings::ApplyLanguage() {
    // FromEnvironment is evaluated even when a language was chosen; its result is used only when
    // none was.
    Lumo::Translation::Use(ChosenLanguage().value_or(Lumo::Translation::FromEnvironment()));
}

}  // namespace Fondant::Game::Scenes
