#pragma once

#include "engine/Component.h"
#include "engine/ui/ButtonFocus.h"

namespace Fondant::Game::UI {

// The keyboard and the pad on a screen outside a level (home, the level map): the topmost
// popup over the canvas is walked as a level's popups are; with none open, the screen's own
// buttons under `screenButtons` are, when it has them. The focus shows once the player has
// used a key or the pad on the screen, and goes when the mouse is pressed.
class CanvasKeys : public Lumo::Component {
public:
    Lumo::Object* canvas = nullptr;
    Lumo::Object* screenButtons = nullptr;  // none: the screen walks itself (the map)
    Lumo::UI::ButtonFocus popupFocus;
    Lumo::UI::ButtonFocus screenFocus;

    // The focus is showing.
    bool Engaged() const { return engaged; }

protected:
    void Update() override;

private:
    bool engaged = false;
};

}  // namespace Fondant::Game::UI
