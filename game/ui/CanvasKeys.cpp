#include "ui/CanvasKeys.h"

#include "core/PlayerInput.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "scenes/KitWidgets.h"

namespace Fondant::Game::UI {

using Core::PlayerInput;

void CanvasKeys::Update() {
    if (Lumo::Input::GetMouseButtonDown(0)) {
        engaged = false;
    } else if (PlayerInput::Left() || PlayerInput::Right() || PlayerInput::Up() || PlayerInput::Down() ||
               PlayerInput::Next() || PlayerInput::Pick()) {
        if (!engaged) {
            // The first key shows where the focus is; the next one moves or presses it.
            engaged = true;
            return;
        }
    }
    Lumo::Object* popup = Scenes::KitWidgets::TopmostPopup(canvas);
    if (!engaged) {
        popupFocus.Restore();
        screenFocus.Restore();
        return;
    }
    if (popup) {
        screenFocus.Restore();
        popupFocus.Update(popup);
    } else {
        popupFocus.Restore();
        popupFocus.focus = -1;  // the next popup starts on its first button
        if (screenButtons) {
            screenFocus.Update(screenButtons);
        }
    }
}

}  // namespace Fondant::Game::UI
