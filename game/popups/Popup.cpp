#include "popups/Popup.h"

#include "engine/Object.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::Popups {

void Popup::Close() {
    if (closing) {
        return;
    }
    closing = true;
    onCloseStarted.Invoke();
    Lumo::Object* object = GetObject();
    object->SetActive(false);
    if (scene) {
        scene->OnPopupClosed(object);
    }
    // Copied first: the callback may open the next popup, or replay the level.
    const std::function<void()> closed = onClosed;
    Lumo::Object::Destroy(layoutRoot ? layoutRoot : object);
    if (closed) {
        closed();
    }
}

}  // namespace Fondant::Game::Popups
