#include "scenes/Launch.h"

#include "engine/Object.h"

#include "engine/Scene.h"

namespace Fondant::Game::Scenes {

std::string RegisterScenes(const LaunchOptions& /*options*/) {
    // Until the game's own scenes exist: an empty scene to start in.
    Lumo::SceneManager::Register("Empty", [] {});
    return "Empty";
}

}  // namespace Fondant::Game::Scenes
