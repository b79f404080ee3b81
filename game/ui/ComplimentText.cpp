/*
 * Shows a short praise text that pops in, stays for its lifetime and returns to its pool. Show
 * turns a compliment type into words and a strength, and ShowWords does the styling: size, colour
 * and the scale-in tween on the object, with the words written to both the shadow and its "Face"
 * child. Update counts the age and releases the object.
 */
#include "ui/ComplimentText.h"

#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Text.h"

namespace Fondant::Game::UI {

std::string ComplimentText::TextFor(ComplimentType type) {
    switch (type) {
        case ComplimentType::Good:
            return _("Good!");
        case ComplimentType::Super:
            return _("Super!");
        case ComplimentType::Yummy:
            return _("Yummy!");
    }
    return {};
}

void ComplimentText::OnEnable() {
    // A pooled object comes back with its old age, which would release it at once.
    age = 0;
}

void ComplimentText::Show(ComplimentType type) {
    // ShowWords does not touch this, so after a direct call Shown still gives the earlier type.
    shown = type;
    ShowWords(TextFor(type), static_cast<int>(type) + 1);
}

void ComplimentText::ShowWords(const std::string& text, int strength) {
    constexpr Lumo::Color Warmth[3] = {
        {1.0f, 0.85f, 0.3f, 1}, {1.0f, 0.6f, 0.25f, 1}, {1.0f, 0.4f, 0.55f, 1}};
    // Clamped because it indexes the three colours; levels 1, 2 and 3 grow to 1.0, 1.15 and 1.3.
    const int level = strength < 1 ? 1 : strength > 3 ? 3 : strength;
    words = text;
    age = 0;
    grown = 1.0f + 0.15f * static_cast<float>(level - 1);
    if (auto* shadow = GetComponent<Lumo::UI::Text>()) {
        shadow->text = text;
        shadow->color = ShadowColor;
        // Long words grow less, so the callout stays on the screen.
        const float width = Lumo::UI::FontMetrics::Width(text, static_cast<float>(shadow->fontSize));
        if (width * grown > MaxWidth && width > 0) {
            // A width of 800 at level 3 would reach 1040, so growth drops to 940 / 800 = 1.175.
            // Very long words can go below 1.
            grown = MaxWidth / width;
        }
    }
    if (Lumo::Object* faceObject = GetObject()->FindChild("Face")) {
        if (auto* face = faceObject->GetComponent<Lumo::UI::Text>()) {
            face->text = text;
            face->color = Warmth[level - 1];
        }
    }
    GetObject()->SetLocalScale({0.6f * grown, 0.6f * grown, 1});
    Lumo::Tween::Scale(GetObject(), {grown, grown, 1}, 0.3f, Lumo::Ease::OutBack);
}

void ComplimentText::Update() {
    age += Lumo::Time::DeltaTime();
    if (age < lifetime) {
        return;
    }
    Core::PooledObject::Release(GetObject());
}

}  // namespace Fondant::Game::UI
