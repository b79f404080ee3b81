#include "scenes/Launch.h"

#include "engine/Scene.h"
#include "scenes/GameSceneBuilder.h"

namespace Fondant::Game::Scenes {

std::string RegisterScenes(const LaunchOptions& options) {
    RegisterGamePopups();
    // Until the home scene exists, the normal start opens level 1.
    const int level = options.level > 0 ? options.level : 1;
    Lumo::SceneManager::Register("GameScene", [level] { BuildGameScene(level); });
    return "GameScene";
}

}  // namespace Fondant::Game::Scenes
