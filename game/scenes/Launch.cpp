#include "scenes/Launch.h"

#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"
#include "scenes/KitWidgets.h"
#include "services/GameServices.h"

namespace Fondant::Game::Scenes {

std::string RegisterScenes(const LaunchOptions& options) {
    // The home scene, the level map and the gameplay scene; "GameScene" opens the level picked
    // on the map, or the one asked for on the command line. The game itself starts at sign-in,
    // "SdkStartup", which enters this first kit scene once the account's progress is bound.
    RegisterKitScenes(options.level);
    const std::string first = options.level > 0 ? KitNavigation::GameSceneName : KitNavigation::HomeSceneName;
    GameServices::RegisterStartupScene([] { KitWidgets::StartupScreen(); });
    GameServices::SetEntryScene(first);
    return first;
}

}  // namespace Fondant::Game::Scenes
