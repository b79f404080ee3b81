/*
 * Passes a click on to the `onClick` listeners while the button is interactable.
 */
#include "Button.h"

namespace Lumo::UI {

void Button::OnPointerClick() {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

}  // namespace Lumo::UI
