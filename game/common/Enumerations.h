/*
 * Defines the numeric vocabulary for candies, blocks, elements, boosters, limits and scoring, and
 * declares the lookups that turn it into names. Explicit values with a fixed 32-bit base type keep
 * casts to and from integers stable. New members belong at the end of an enum, or stored numbers
 * change their meaning.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/EnumNames.h"

// The enumerations shared by the level model, the board and the data files. The values are
// stored in files and in code that does arithmetic on them, so they never change.
namespace Fondant::Game::Common {

// GameBoard::CellMasks uses a candy's colour value directly as the index of its bit mask, so the
// colours must stay contiguous from 0.
enum class CandyColor : int32_t { Blue = 0, Green = 1, Orange = 2, Purple = 3, Red = 4, Yellow = 5 };

// 0 to 5 are the colours of CandyColor with the same value.
enum class CandyType : int32_t {
    BlueCandy = 0,
    GreenCandy = 1,
    OrangeCandy = 2,
    PurpleCandy = 3,
    RedCandy = 4,
    YellowCandy = 5,
    // One past the last colour, so it must be resolved or ruled out before a cast to CandyColor.
    RandomCandy = 6
};

// Blocks of six in CandyColor order: 0-5 horizontal stripes, 6-11 vertical stripes,
// 12-17 wrapped; the colour is the value modulo 6.
enum class SpecialCandyType : int32_t {
    BlueCandyHorizontalStriped = 0,
    GreenCandyHorizontalStriped = 1,
    OrangeCandyHorizontalStriped = 2,
    PurpleCandyHorizontalStriped = 3,
    RedCandyHorizontalStriped = 4,
    YellowCandyHorizontalStriped = 5,
    // Vertical stripes add 6 to the colour: green is 6 + 1 = 7, and 7 % 6 gives 1 again.
    BlueCandyVerticalStriped = 6,
    GreenCandyVerticalStriped = 7,
    OrangeCandyVerticalStriped = 8,
    PurpleCandyVerticalStriped = 9,
    RedCandyVerticalStriped = 10,
    YellowCandyVerticalStriped = 11,
    BlueCandyWrapped = 12,
    GreenCandyWrapped = 13,
    OrangeCandyWrapped = 14,
    PurpleCandyWrapped = 15,
    RedCandyWrapped = 16,
    YellowCandyWrapped = 17,
    // Has no colour, yet 18 % 6 is 0, which would read as blue. Test for it before taking the
    // modulo.
    ColorBomb = 18
};

enum class SpecialBlockType : int32_t { Marshmallow = 0, Chocolate = 1, Unbreakable = 2 };
enum class ElementType : int32_t { None = 0, Honey = 1, Ice = 2, Syrup1 = 3, Syrup2 = 4 };
enum class CollectableType : int32_t { Cherry = 0, Watermelon = 1 };
// The value becomes part of the progress key in BoosterPurchase::StockKey.
enum class BoosterType : int32_t { Lollipop = 0, Bomb = 1, Switch = 2, ColorBomb = 3 };
// ContinuePurchase::Cost charges the extra-time price for Time and the extra-moves price
// otherwise.
enum class LimitType : int32_t { Moves = 0, Time = 1 };
enum class MatchType : int32_t { Horizontal = 0, Vertical = 1, TShaped = 2, LShaped = 3 };
enum class StripeDirection : int32_t { Horizontal = 0, Vertical = 1 };
enum class AwardedSpecialCandyType : int32_t { Striped = 0, Wrapped = 1 };
enum class TileScoreType : int32_t { NormalCandy = 0, SpecialCandy = 1, SpecialBlock = 2, Collectable = 3 };
enum class CoinIcon : int32_t {
    VerySmall = 0,
    Small = 1,
    MediumSmall = 2,
    MediumLarge = 3,
    Large = 4,
    VeryLarge = 5
};

// Name tables, in value order (see core/EnumNames.h for EnumName / EnumFromName).
std::span<const Core::EnumMember<CandyColor>> EnumMembers(CandyColor);
// The argument's value is ignored, so EnumMembers(CandyType{}) is enough to pick a table.
std::span<const Core::EnumMember<CandyType>> EnumMembers(CandyType);
std::span<const Core::EnumMember<SpecialCandyType>> EnumMembers(SpecialCandyType);
std::span<const Core::EnumMember<SpecialBlockType>> EnumMembers(SpecialBlockType);
std::span<const Core::EnumMember<ElementType>> EnumMembers(ElementType);
std::span<const Core::EnumMember<CollectableType>> EnumMembers(CollectableType);
std::span<const Core::EnumMember<BoosterType>> EnumMembers(BoosterType);
std::span<const Core::EnumMember<LimitType>> EnumMembers(LimitType);
std::span<const Core::EnumMember<MatchType>> EnumMembers(MatchType);
std::span<const Core::EnumMember<StripeDirection>> EnumMembers(StripeDirection);
std::span<const Core::EnumMember<AwardedSpecialCandyType>> EnumMembers(AwardedSpecialCandyType);
std::span<const Core::EnumMember<TileScoreType>> EnumMembers(TileScoreType);
std::span<const Core::EnumMember<CoinIcon>> EnumMembers(CoinIcon);

// Also chosen by argument type alone; returns the unqualified enum name.
std::string_view EnumTypeName(CandyColor);
std::string_view EnumTypeName(CandyType);
std::string_view EnumTypeName(SpecialCandyType);
std::string_view EnumTypeName(SpecialBlockType);
std::string_view EnumTypeName(ElementType);
std::string_view EnumTypeName(CollectableType);
std::string_view EnumTypeName(BoosterType);
std::string_view EnumTypeName(LimitType);
std::string_view EnumTypeName(MatchType);
std::string_view EnumTypeName(StripeDirection);
std::string_view EnumTypeName(AwardedSpecialCandyType);
std::string_view EnumTypeName(TileScoreType);
std::string_view EnumTypeName(CoinIcon);

}  // namespace Fondant::Game::Common
