#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::UI {

// The keyboard on the popup on top: the arrows (and Tab) move the focus over its buttons,
// shown enlarged, and Space or Enter presses the focused one, so that a level can be played
// through from its goals to its end screen without a pointer.
class PopupKeys : public Lumo::Component {
public:
    Scenes::GameScene* scene = nullptr;
    int focus = 0;  // among the popup's buttons that can be pressed now, in hierarchy order

    static constexpr float FocusScale = 1.1f;

protected:
    void Update() override;

private:
    void Enlarge(Lumo::Object* button);
    void Restore();

    Lumo::Object* shown = nullptr;  // the button drawn enlarged
    Lumo::Vec2 shift;               // how far it moved to grow about its centre
};

}  // namespace Fondant::Game::UI
