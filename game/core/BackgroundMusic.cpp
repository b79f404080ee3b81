/*
 * Keeps one music component across scene loads and starts its track. EnsureExists reuses the
 * component that Awake recorded, and builds another when that one's object is already marked
 * destroyed.
 */
#include "core/BackgroundMusic.h"

#include "engine/Audio.h"
#include "engine/Object.h"

namespace Fondant::Core {

BackgroundMusic* BackgroundMusic::EnsureExists() {
    if (live && !live->GetObject()->IsDestroyed()) {
        return live;
    }
    Lumo::Object* object = Lumo::Object::Create(ObjectName);
    Lumo::Object::DontDestroyOnLoad(object);
    auto* music = object->AddComponent<BackgroundMusic>();
    Lumo::Audio::PlayMusic(Track);
    return music;
}

void BackgroundMusic::SetEnabled(bool enabled) {
    Lumo::Audio::SetMusicMuted(!enabled);
}

void BackgroundMusic::Awake() {
    // The destroyed check lets a new component take over before the old one's OnDestroy has
    // cleared the pointer.
    if (!live || live->GetObject()->IsDestroyed()) {
        live = this;
    }
}

void BackgroundMusic::Start() {
    Lumo::Audio::PlayMusic(Track);
}

void BackgroundMusic::OnDestroy() {
    // A successor may already be recorded, so a component clears only its own claim.
    if (live == this) {
        live = nullptr;
    }
    Lumo::Audio::StopMusic();
}

}  // namespace Fondant::Core
