#pragma once

#include <functional>

#include "engine/Component.h"

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::Popups {

// A screen over the scene, opened by its resource path; it closes itself.
class Popup : public Lumo::Component {
public:
    Scenes::GameScene* scene = nullptr;
    std::function<void()> onClosed;

    void Close();
    bool IsClosing() const { return closing; }

private:
    bool closing = false;
};

}  // namespace Fondant::Game::Popups
