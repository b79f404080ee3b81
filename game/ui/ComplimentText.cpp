#include "ui/ComplimentText.h"

#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"

namespace Fondant::Game::UI {

std::string ComplimentText::TextFor(ComplimentType type) {
    switch (type) {
        case ComplimentType::Good:
            return "Good!";
        case ComplimentType::Super:
            return "Super!";
        case ComplimentType::Yummy:
            return "Yummy!";
    }
    return {};
}

void ComplimentText::OnEnable() {
    age = 0;
}

void ComplimentText::Show(ComplimentType type) {
    shown = type;
    age = 0;
    if (auto* text = GetComponent<Lumo::UI::Text>()) {
        text->text = TextFor(type);
    }
    GetObject()->SetLocalScale({0.6f, 0.6f, 1});
    Lumo::Tween::Scale(GetObject(), Lumo::Vec3::One(), 0.3f, Lumo::Ease::OutBack);
}

void ComplimentText::Update() {
    age += Lumo::Time::DeltaTime();
    if (age < lifetime) {
        return;
    }
    Core::PooledObject::Release(GetObject());
}

}  // namespace Fondant::Game::UI
