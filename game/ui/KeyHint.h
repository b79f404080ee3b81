#pragma once

#include <string>

#include "engine/Component.h"

namespace Fondant::Game::UI {

// A prompt that names what the player is holding: the pad's button while the pad was used last,
// the keys' (or the pointer's) words again after a key press or a tap. Sits beside a Text.
class KeyHint : public Lumo::Component {
public:
    std::string keysText;
    std::string padText;

    // Adds a hint to the object of `text`'s Text and shows the right words at once.
    static KeyHint* AddTo(Lumo::Object* textObject, std::string keysText, std::string padText);

protected:
    void Update() override;
};

}  // namespace Fondant::Game::UI
