/*
 * Passes updates to the button focus only while this component's own object is the level's topmost
 * popup.
 */
#include "ui/PopupKeys.h"

#include "engine/Object.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::UI {

void PopupKeys::Update() {
    const Popups::Popup* top = scene ? scene->TopmostPopup() : nullptr;
    if (!top || top->GetObject() != GetObject()) {
        return;
    }
    buttons.Update(GetObject());
}

}  // namespace Fondant::Game::UI
