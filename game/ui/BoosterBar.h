#pragma once

#include "engine/Component.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::UI {

class BuyBoosterButton;

// The four booster buttons under the board: lollipop, bomb, switch, colour bomb.
class BoosterBar : public Lumo::Component {
public:
    BuyBoosterButton* button1 = nullptr;
    BuyBoosterButton* button2 = nullptr;
    BuyBoosterButton* button3 = nullptr;
    BuyBoosterButton* button4 = nullptr;

    // Shows the level's boosters with their stock and hides the others. Called at every load.
    virtual void SetData(const Common::Level& level);

    BuyBoosterButton* ButtonAt(int index) const;

    // The bar at the bottom centre of `parent`, with its buttons wired to `scene`.
    static BoosterBar* Build(Lumo::Object* parent, Scenes::GameScene* scene);
    // The bar's design size; the HUD layout scales it to fit.
    static constexpr float Width = 1080;
    static constexpr float Height = 220;
    // The left end of the bar is the pause button's.
    static constexpr float PauseRoom = 200;
};

}  // namespace Fondant::Game::UI
