#include "ui/PadGreeting.h"

#include "engine/Input.h"
#include "engine/Object.h"
#include "services/GameToast.h"

namespace Fondant::Game::UI {

PadGreeting* PadGreeting::EnsureExists() {
    if (auto* live = Lumo::Object::FindObjectOfType<PadGreeting>(); live && !live->GetObject()->IsDestroyed()) {
        return live;
    }
    Lumo::Object* object = Lumo::Object::Create(ObjectName);
    Lumo::Object::DontDestroyOnLoad(object);
    return object->AddComponent<PadGreeting>();
}

void PadGreeting::Update() {
    if (!greeted && Lumo::Input::PadCount() > 0) {
        greeted = true;
        GameToast::Show(Message);
    }
}

}  // namespace Fondant::Game::UI
