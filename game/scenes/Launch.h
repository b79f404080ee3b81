#pragma once

#include <string>

namespace Fondant::Game::Scenes {

// What the command line asks the game to open.
struct LaunchOptions {
    int level = 0;  // 0: the normal start; N: straight into level N
};

// Registers every scene and prefab of the game with the engine, "SdkStartup" included, and returns
// the name of the kit's first scene, which the account services enter once the player is signed
// in (the game itself loads "SdkStartup" first).
std::string RegisterScenes(const LaunchOptions& options);

}  // namespace Fondant::Game::Scenes
