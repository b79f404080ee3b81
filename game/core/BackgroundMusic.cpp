#include "core/BackgroundMusic.h"

#include "engine/Audio.h"
#include "engine/Object.h"

namespace Fondant::Core {

BackgroundMusic* BackgroundMusic::EnsureExists() {
    if (auto* live = Lumo::Object::FindObjectOfType<BackgroundMusic>(true)) {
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

void BackgroundMusic::Start() {
    Lumo::Audio::PlayMusic(Track);
}

void BackgroundMusic::OnDestroy() {
    Lumo::Audio::StopMusic();
}

}  // namespace Fondant::Core
