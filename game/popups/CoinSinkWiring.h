#pragma once

#include "common/CoinSinkPopup.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::Popups {

class Popup;

// Lends a popup's look and the scene's navigation to the coin-spending rules. Nothing it
// holds points at the popup once it has closed, so the coin shop can reopen a popup later.
class CoinSinkWiring {
public:
    static Common::CoinSinkPopup For(Popup& popup, Scenes::GameScene* scene);
};

}  // namespace Fondant::Game::Popups
