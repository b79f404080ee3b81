#pragma once

#include "scenes/BoardRig.h"

namespace Fondant::Game::UI {
class GameUi;
class GameHudLayout;
}  // namespace Fondant::Game::UI

namespace Fondant::Game::Scenes {

class GameScene;

// The objects of the gameplay scene, for tests and tools that look inside it.
struct GameSceneParts {
    BoardRig rig;
    GameScene* scene = nullptr;
    UI::GameUi* gameUi = nullptr;
    UI::GameHudLayout* hudLayout = nullptr;
    Lumo::Object* canvas = nullptr;
};

// Makes the popup prefabs the gameplay scene opens by name (once per process is enough).
void RegisterGamePopups();

// Builds "GameScene": the board rig, the HUD canvas with its board viewport and the error
// text, and the scene controller that starts level `levelNumber` when it starts.
GameSceneParts BuildGameScene(int levelNumber);

}  // namespace Fondant::Game::Scenes
