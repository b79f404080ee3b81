#pragma once

#include <string>

namespace Fondant::Game::Scenes {

// What the command line asks the game to open.
struct LaunchOptions {
    int level = 0;  // 0: the normal start; N: straight into level N
};

// Registers every scene and prefab of the game with the engine and returns the name of the
// scene to load first.
std::string RegisterScenes(const LaunchOptions& options);

}  // namespace Fondant::Game::Scenes
