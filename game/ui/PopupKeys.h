#pragma once

#include "engine/Component.h"
#include "engine/ui/ButtonFocus.h"

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::UI {

// The keyboard and the pad on the popup on top of a level: the arrows (and Tab) or the d-pad
// move the focus over its buttons, shown enlarged, and Space, Enter or A presses the focused
// one, so that a level can be played through from its goals to its end screen without a pointer.
class PopupKeys : public Lumo::Component {
public:
    Scenes::GameScene* scene = nullptr;
    Lumo::UI::ButtonFocus buttons;

    static constexpr float FocusScale = Lumo::UI::ButtonFocus::FocusScale;

protected:
    void Update() override;
};

}  // namespace Fondant::Game::UI
