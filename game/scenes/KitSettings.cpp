#include "scenes/KitSettings.h"

#include "common/PuzzleMatchManager.h"
#include "core/BackgroundMusic.h"
#include "engine/Audio.h"
#include "engine/Settings.h"

namespace Fondant::Game::Scenes {

using Common::PuzzleMatchManager;

bool KitSettings::SoundEnabled() {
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

void KitSettings::Apply() {
    Lumo::Audio::SetMuted(!SoundEnabled());
    Core::BackgroundMusic::SetEnabled(MusicEnabled());
    Core::BackgroundMusic::EnsureExists();
}

}  // namespace Fondant::Game::Scenes
