#pragma once

// The sprites of the home scene, the level map and their popups, by file stem under
// assets/Sprites (the board's own are in SpriteNames.h).
namespace Fondant::Game::Scenes::KitSpriteNames {

inline constexpr const char* Background = "Background";
inline constexpr const char* Heart = "Heart";
inline constexpr const char* Coin = "Coin";
inline constexpr const char* Lock = "Lock";
inline constexpr const char* Pause = "Pause";
inline constexpr const char* Close = "Close";
inline constexpr const char* Panel = "Panel";
inline constexpr const char* Star = "Star";
inline constexpr const char* StarEmpty = "StarEmpty";
inline constexpr const char* ButtonGreen = "ButtonGreen";
inline constexpr const char* ButtonBlue = "ButtonBlue";
inline constexpr const char* ButtonRed = "ButtonRed";
inline constexpr const char* ButtonYellow = "ButtonYellow";
inline constexpr const char* ButtonGrey = "ButtonGrey";
inline constexpr const char* Glow = "Glow";

// The level map and the home screen's logo.
inline constexpr const char* MapNode = "MapNode";
inline constexpr const char* MapNodeLocked = "MapNodeLocked";
inline constexpr const char* MapStarPill = "MapStarPill";
inline constexpr const char* MapPathDot = "MapPathDot";
inline constexpr const char* MapSceneryFar = "MapSceneryFar";
inline constexpr const char* MapSceneryNear = "MapSceneryNear";
inline constexpr const char* LogoBanner = "LogoBanner";
// The coin shop: a pack's pictures are "CoinPack0" to "CoinPack5", by coin icon size.
inline constexpr const char* TagPill = "TagPill";

}  // namespace Fondant::Game::Scenes::KitSpriteNames
