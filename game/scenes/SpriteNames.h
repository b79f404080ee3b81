/*
 * Gives the drawing code one constant per sprite, so a file stem is spelled in one place. The four
 * candy tables share one colour order, and the same index therefore picks the plain, striped or
 * wrapped picture of one colour. Sprites without colour variants are single names.
 */
#pragma once

#include <array>

// Every sprite the board and its scene draw, by file stem under assets/Sprites.
namespace Fondant::Game::Scenes::SpriteNames {

// By CandyColor: Blue, Green, Orange, Purple, Red, Yellow.
inline constexpr std::array<const char*, 6> Candies = {"BlueCandy",   "GreenCandy", "OrangeCandy",
                                                       "PurpleCandy", "RedCandy",   "YellowCandy"};
// Index 3 is purple here as it is in Candies. A colour that is added or moved in one table has to
// be added or moved in all four, or the index picks another colour's sprite.
inline constexpr std::array<const char*, 6> HorizontalStriped = {
    "BlueCandyHorizontalStriped",   "GreenCandyHorizontalStriped", "OrangeCandyHorizontalStriped",
    "PurpleCandyHorizontalStriped", "RedCandyHorizontalStriped",   "YellowCandyHorizontalStriped"};
// Same order again: index 4 is RedCandyVerticalStriped.
inline constexpr std::array<const char*, 6> VerticalStriped = {
    "BlueCandyVerticalStriped",   "GreenCandyVerticalStriped", "OrangeCandyVerticalStriped",
    "PurpleCandyVerticalStriped", "RedCandyVerticalStriped",   "YellowCandyVerticalStriped"};
// The array size is fixed at six, so leaving out a name still compiles and puts a null pointer in
// the last place.
inline constexpr std::array<const char*, 6> Wrapped = {"BlueCandyWrapped",   "GreenCandyWrapped",
                                                       "OrangeCandyWrapped", "PurpleCandyWrapped",
                                                       "RedCandyWrapped",    "YellowCandyWrapped"};
// One sprite and no table, so no colour index applies to it.
inline constexpr const char* ColorBomb = "ColorBomb";

inline constexpr const char* Marshmallow = "Marshmallow";
inline constexpr const char* Chocolate = "Chocolate";
inline constexpr const char* Unbreakable = "Unbreakable";

inline constexpr const char* Honey = "Honey";
inline constexpr const char* Ice = "Ice";
// Two sprites that differ in the number at the end of the stem.
inline constexpr const char* Syrup1 = "Syrup1";
inline constexpr const char* Syrup2 = "Syrup2";

inline constexpr const char* Cherry = "Cherry";
inline constexpr const char* Watermelon = "Watermelon";

inline constexpr const char* CellBackgroundLight = "CellBackgroundLight";
inline constexpr const char* CellBackgroundDark = "CellBackgroundDark";

// Effects.
inline constexpr const char* ExplosionRing = "ExplosionRing";
inline constexpr const char* StripeBeam = "StripeBeam";
inline constexpr const char* Sparkle = "Sparkle";
inline constexpr const char* Glow = "Glow";
inline constexpr const char* Shard = "Shard";          // a piece of a burst candy
inline constexpr const char* Shockwave = "Shockwave";  // a wrapped candy's ring
inline constexpr const char* Cursor = "Cursor";        // the keyboard's cell frame

// Interface.
inline constexpr const char* Panel = "Panel";
inline constexpr const char* White = "White";
inline constexpr const char* Star = "Star";
inline constexpr const char* StarEmpty = "StarEmpty";
inline constexpr const char* Clock = "Clock";

// Booster bar and end-of-level screens.
inline constexpr const char* Lollipop = "Lollipop";
inline constexpr const char* Bomb = "Bomb";
inline constexpr const char* Switch = "Switch";
inline constexpr const char* Plus = "Plus";
inline constexpr const char* Coin = "Coin";
// Named one by one and not indexed, so the order of the buttons is free.
inline constexpr const char* ButtonGreen = "ButtonGreen";
inline constexpr const char* ButtonBlue = "ButtonBlue";
inline constexpr const char* ButtonRed = "ButtonRed";
inline constexpr const char* ButtonYellow = "ButtonYellow";

}  // namespace Fondant::Game::Scenes::SpriteNames
