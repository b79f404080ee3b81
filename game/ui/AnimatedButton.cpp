/*
 * Adds a short press window to the kit's button. A click sets `blockInput`, shrinks the button and
 * starts a routine; Release undoes both, called by that routine or by OnDisable, whichever comes
 * first.
 */
#include "ui/AnimatedButton.h"

#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Fondant::Game::UI {

void AnimatedButton::OnPointerClick() {
    if (blockInput || !IsInteractable()) {
        return;
    }
    // The window opens before the base class handles the click: if a handler hides the button,
    // OnDisable must find `blockInput` set to restore the scale.
    blockInput = true;
    GetObject()->SetLocalScale({PressedScale, PressedScale, 1});
    release = StartRoutine(ReleaseLater());
    Button::OnPointerClick();
}

Lumo::Routine AnimatedButton::ReleaseLater() {
    co_await Lumo::WaitForSecondsRealtime{PressWindowSeconds};
    Release();
}

void AnimatedButton::Release() {
    blockInput = false;
    if (GetObject()) {
        GetObject()->SetLocalScale({1, 1, 1});
    }
}

// A hidden button's routine ends with it: the window closes now rather than never.
void AnimatedButton::OnDisable() {
    Button::OnDisable();
    if (blockInput) {
        Release();
    }
}

AnimatedButton* AnimatedButton::Create(const std::string& name, Lumo::Object* parent,
                                       const std::string& label, const std::string& sprite) {
    Lumo::UI::Image* image = Lumo::UI::Controls::CreateImage(name, parent, sprite);
    auto* button = image->GetObject()->AddComponent<AnimatedButton>();
    button->targetGraphic = image;
    Lumo::UI::Text* text = Lumo::UI::Controls::CreateText("Text", image->GetObject(), label, 40);
    text->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    text->color = Lumo::Color::White();
    // The label covers the whole image, so it must not catch the pointer in the button's place.
    text->raycastTarget = false;
    text->GetRectTransform()->StretchToParent();
    return button;
}

}  // namespace Fondant::Game::UI
