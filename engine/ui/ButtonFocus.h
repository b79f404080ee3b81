#pragma once

#include "engine/Math.h"
#include "engine/Object.h"

namespace Lumo::UI {

class Button;

// The focus of the keyboard or the pad over a group of buttons: the arrows (and Tab) move it in
// reading order, the focused button is drawn enlarged, and Space, Enter or A presses it. Buttons
// under a top layer of NavigationInput's get no input while the layer shows.
class ButtonFocus {
public:
    static constexpr float FocusScale = 1.1f;

    // Moves the focus by this frame's input over the buttons under `root` that can be pressed
    // now and presses it. Returns the focused button, or none.
    Button* Update(Object* root);
    // Puts the focused button back to its own size.
    void Restore();

    int focus = -1;  // among the buttons that can be pressed now, in reading order; -1: not yet
    Object* first = nullptr;  // where the focus starts (else on the first button)

private:
    void Enlarge(Object* button);

    Weak<Object> shown;  // the button drawn enlarged
    Vec2 shift;                // how far it moved to grow about its centre
};

}  // namespace Lumo::UI
