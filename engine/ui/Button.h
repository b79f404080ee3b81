#pragma once

#include "Listeners.h"
#include "Selectable.h"

namespace Lumo::UI {

// A click is a release over the same button that took the press, while it is interactable.
// Dragging off and releasing elsewhere clicks nothing.
class Button : public Selectable {
public:
    Listeners<> onClick;

    void OnPointerClick() override;
};

}  // namespace Lumo::UI
