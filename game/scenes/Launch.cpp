#include "scenes/Launch.h"

#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"
#include "services/GameServices.h"

namespace Fondant::Game::Scenes {

std::string RegisterScenes(const LaunchOptions& options) {
    // The home scene, the level map and the gameplay scene; "GameScene" opens the level picked
    // on the map, or the one asked for on the command line.
    RegisterKitScenes(options.level);
    GameServices::RegisterStartupScene();
    if (options.level > 0) {
        GameServices::SetEntryScene(KitNavigation::GameSceneName);
    }
    return options.level > 0 ? KitNavigation::GameSceneName : KitNavigation::HomeSceneName;
}

}  // namespace Fondant::Game::Scenes
