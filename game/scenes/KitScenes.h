#pragma once

#include "scenes/GameSceneBuilder.h"

namespace Fondant::Game::Scenes {

// Makes the kit's popups (buy lives, exit level, settings) and dresses the win and lose screens
// with a way back to the level map and a check for lives before playing again.
void RegisterKitPopups();

// Registers "HomeScene", "LevelMapScene" and "GameScene" with the kit's screens around it.
// "GameScene" opens the level picked on the map, or `firstLevel` when none was picked yet.
void RegisterKitScenes(int firstLevel);

// The gameplay scene with the kit's pause button on its HUD.
GameSceneParts BuildKitGameScene(int levelNumber);

}  // namespace Fondant::Game::Scenes
