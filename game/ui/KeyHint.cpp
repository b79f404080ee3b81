#include "ui/KeyHint.h"

#include <utility>

#include "core/PlayerInput.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace Fondant::Game::UI {

KeyHint* KeyHint::AddTo(Lumo::Object* textObject, std::string keysText, std::string padText) {
    auto* hint = textObject->AddComponent<KeyHint>();
    hint->keysText = std::move(keysText);
    hint->padText = std::move(padText);
    hint->Update();
    return hint;
}

void KeyHint::Update() {
    auto* text = GetObject()->GetComponent<Lumo::UI::Text>();
    const std::string& wanted = Core::PlayerInput::PadInUse() ? padText : keysText;
    // Only a change touches the text, so a still screen stays still.
    if (text && text->text != wanted) {
        text->text = wanted;
    }
}

}  // namespace Fondant::Game::UI
