#include "ui/PadGreeting.h"

#include "engine/Input.h"
#include "engine/Object.h"
#include "services/GameToast.h"

namespace Fondant::Game::UI {

namespace {
// The greeting made first and still here: every scene load asks for it, and a walk of every
// object (thousands of pooled tiles) would find the same one.
Lumo::Weak<PadGreeting> gLive;
}  // namespace

void PadGreeting::Awake() {
    if (!gLive) {
        gLive = this;
    }
}

PadGreeting* PadGreeting::EnsureExists() {
    if (PadGreeting* live = gLive.Get();
        live && !live->GetObject()->IsDestroyed() && live->GetObject()->ActiveInHierarchy()) {
        return live;
    }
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
