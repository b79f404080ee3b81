#pragma once

#include "engine/Component.h"

namespace Fondant::Game::Scenes {

class GameScene;

// After the buy-lives popup of an ended level closes, waits until no popup and no message is
// left on screen (the coin shop may have opened in its place), then replays the level if lives
// were bought or returns to the level map. Lives on the gameplay scene's canvas.
class KitLivesGate : public Lumo::Component {
public:
    GameScene* scene = nullptr;

    void AfterBuyLives();
    // The choice itself, once the screen is clear.
    void Decide();

private:
    Lumo::Routine WaitThenDecide();
    bool ScreenClear() const;
};

}  // namespace Fondant::Game::Scenes
