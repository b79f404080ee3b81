#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/ui/Listeners.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::Popups {

// A screen over the scene, opened by its resource path; it closes itself.
class Popup : public Lumo::Component {
public:
    Scenes::GameScene* scene = nullptr;
    std::function<void()> onClosed;
    // Raised as closing begins, before anything is destroyed.
    Lumo::UI::Listeners<> onCloseStarted;
    // What closing destroys: the popup's own object unless a layout put it inside another.
    Lumo::Object* layoutRoot = nullptr;

    virtual void Close();
    bool IsClosing() const { return closing; }

private:
    bool closing = false;
};

}  // namespace Fondant::Game::Popups
