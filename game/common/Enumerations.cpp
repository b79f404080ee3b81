/*
 * Holds the name tables behind the shared enumerations. Each table pairs an enumerator with its
 * source spelling, and the overloads of EnumMembers and EnumTypeName let generic code reach the
 * right table and type name from an enum type alone. The overloads read nothing from their
 * argument but its type. A new enumerator needs a row here and a larger array size; a new
 * enumeration needs a table and both overloads.
 */
#include "common/Enumerations.h"

#include <array>

namespace Fondant::Game::Common {

namespace {
// The array size is written by hand. Too many rows fail to compile, but too few leave
// value-initialised rows at the end without an error, so size and rows must change together.
constexpr std::array<Core::EnumMember<CandyColor>, 6> kCandyColor{{
    {"Blue", CandyColor::Blue},
    {"Green", CandyColor::Green},
    {"Orange", CandyColor::Orange},
    {"Purple", CandyColor::Purple},
    {"Red", CandyColor::Red},
    {"Yellow", CandyColor::Yellow},
}};
// Rows 0 to 5 run in the same colour order as kCandyColor, with "Candy" added to the name.
// RandomCandy, the seventh row, has no counterpart there.
constexpr std::array<Core::EnumMember<CandyType>, 7> kCandyType{{
    {"BlueCandy", CandyType::BlueCandy},
    {"GreenCandy", CandyType::GreenCandy},
    {"OrangeCandy", CandyType::OrangeCandy},
    {"PurpleCandy", CandyType::PurpleCandy},
    {"RedCandy", CandyType::RedCandy},
    {"YellowCandy", CandyType::YellowCandy},
    {"RandomCandy", CandyType::RandomCandy},
}};
// Three blocks of six colours, then the colour bomb. A row's position equals its value, block * 6
// + colour: the vertical striped red candy is 1 * 6 + 4 = 10, the wrapped red one 2 * 6 + 4 = 16.
// ColorBomb sits at 18, outside the blocks.
constexpr std::array<Core::EnumMember<SpecialCandyType>, 19> kSpecialCandyType{{
    {"BlueCandyHorizontalStriped", SpecialCandyType::BlueCandyHorizontalStriped},
    {"GreenCandyHorizontalStriped", SpecialCandyType::GreenCandyHorizontalStriped},
    {"OrangeCandyHorizontalStriped", SpecialCandyType::OrangeCandyHorizontalStriped},
    {"PurpleCandyHorizontalStriped", SpecialCandyType::PurpleCandyHorizontalStriped},
    {"RedCandyHorizontalStriped", SpecialCandyType::RedCandyHorizontalStriped},
    {"YellowCandyHorizontalStriped", SpecialCandyType::YellowCandyHorizontalStriped},
    {"BlueCandyVerticalStriped", SpecialCandyType::BlueCandyVerticalStriped},
    {"GreenCandyVerticalStriped", SpecialCandyType::GreenCandyVerticalStriped},
    {"OrangeCandyVerticalStriped", SpecialCandyType::OrangeCandyVerticalStriped},
    {"PurpleCandyVerticalStriped", SpecialCandyType::PurpleCandyVerticalStriped},
    {"RedCandyVerticalStriped", SpecialCandyType::RedCandyVerticalStriped},
    {"YellowCandyVerticalStriped", SpecialCandyType::YellowCandyVerticalStriped},
    {"BlueCandyWrapped", SpecialCandyType::BlueCandyWrapped},
    {"GreenCandyWrapped", SpecialCandyType::GreenCandyWrapped},
    {"OrangeCandyWrapped", SpecialCandyType::OrangeCandyWrapped},
    {"PurpleCandyWrapped", SpecialCandyType::PurpleCandyWrapped},
    {"RedCandyWrapped", SpecialCandyType::RedCandyWrapped},
    {"YellowCandyWrapped", SpecialCandyType::YellowCandyWrapped},
    {"ColorBomb", SpecialCandyType::ColorBomb},
}};
constexpr std::array<Core::EnumMember<SpecialBlockType>, 3> kSpecialBlockType{{
    {"Marshmallow", SpecialBlockType::Marshmallow},
    {"Chocolate", SpecialBlockType::Chocolate},
    {"Unbreakable", SpecialBlockType::Unbreakable},
}};
// None is an ordinary row with value 0, so a cell without an element also has a name. The two
// syrup strengths are separate members, and the digit belongs to the name.
constexpr std::array<Core::EnumMember<ElementType>, 5> kElementType{{
    {"None", ElementType::None},
    {"Honey", ElementType::Honey},
    {"Ice", ElementType::Ice},
    {"Syrup1", ElementType::Syrup1},
    {"Syrup2", ElementType::Syrup2},
}};
constexpr std::array<Core::EnumMember<CollectableType>, 2> kCollectableType{{
    {"Cherry", CollectableType::Cherry},
    {"Watermelon", CollectableType::Watermelon},
}};
// "ColorBomb" also appears in kSpecialCandyType, with value 18 instead of 3. A name means
// something only together with its enum type.
constexpr std::array<Core::EnumMember<BoosterType>, 4> kBoosterType{{
    {"Lollipop", BoosterType::Lollipop},
    {"Bomb", BoosterType::Bomb},
    {"Switch", BoosterType::Switch},
    {"ColorBomb", BoosterType::ColorBomb},
}};
constexpr std::array<Core::EnumMember<LimitType>, 2> kLimitType{{
    {"Moves", LimitType::Moves},
    {"Time", LimitType::Time},
}};
// "Horizontal" and "Vertical" are shared with kStripeDirection, and the values 0 and 1 agree too,
// but the two tables stay separate because their member types differ.
constexpr std::array<Core::EnumMember<MatchType>, 4> kMatchType{{
    {"Horizontal", MatchType::Horizontal},
    {"Vertical", MatchType::Vertical},
    {"TShaped", MatchType::TShaped},
    {"LShaped", MatchType::LShaped},
}};
constexpr std::array<Core::EnumMember<StripeDirection>, 2> kStripeDirection{{
    {"Horizontal", StripeDirection::Horizontal},
    {"Vertical", StripeDirection::Vertical},
}};
constexpr std::array<Core::EnumMember<AwardedSpecialCandyType>, 2> kAwardedSpecialCandyType{{
    {"Striped", AwardedSpecialCandyType::Striped},
    {"Wrapped", AwardedSpecialCandyType::Wrapped},
}};
// Broader classes than the tile enums above: these rows name kinds of tile for scoring, not single
// tiles.
constexpr std::array<Core::EnumMember<TileScoreType>, 4> kTileScoreType{{
    {"NormalCandy", TileScoreType::NormalCandy},
    {"SpecialCandy", TileScoreType::SpecialCandy},
    {"SpecialBlock", TileScoreType::SpecialBlock},
    {"Collectable", TileScoreType::Collectable},
}};
// Rows run from the smallest icon to the largest, in step with the values 0 to 5.
constexpr std::array<Core::EnumMember<CoinIcon>, 6> kCoinIcon{{
    {"VerySmall", CoinIcon::VerySmall},
    {"Small", CoinIcon::Small},
    {"MediumSmall", CoinIcon::MediumSmall},
    {"MediumLarge", CoinIcon::MediumLarge},
    {"Large", CoinIcon::Large},
    {"VeryLarge", CoinIcon::VeryLarge},
}};
}  // namespace

// The parameter is unnamed because overload resolution is its sole use. The span points at a
// constexpr array with static storage, so it stays valid for the whole run and callers may keep
// it.
std::span<const Core::EnumMember<CandyColor>> EnumMembers(CandyColor) {
    return kCandyColor;
}
std::span<const Core::EnumMember<CandyType>> EnumMembers(CandyType) {
    return kCandyType;
}
// The span takes its length from the array, here 19, so callers follow a table that grows without
// a change of their own.
std::span<const Core::EnumMember<SpecialCandyType>> EnumMembers(SpecialCandyType) {
    return kSpecialCandyType;
}
std::span<const Core::EnumMember<SpecialBlockType>> EnumMembers(SpecialBlockType) {
    return kSpecialBlockType;
}
std::span<const Core::EnumMember<ElementType>> EnumMembers(ElementType) {
    return kElementType;
}
std::span<const Core::EnumMember<CollectableType>> EnumMembers(CollectableType) {
    return kCollectableType;
}
std::span<const Core::EnumMember<BoosterType>> EnumMembers(BoosterType) {
    return kBoosterType;
}
std::span<const Core::EnumMember<LimitType>> EnumMembers(LimitType) {
    return kLimitType;
}
std::span<const Core::EnumMember<MatchType>> EnumMembers(MatchType) {
    return kMatchType;
}
std::span<const Core::EnumMember<StripeDirection>> EnumMembers(StripeDirection) {
    return kStripeDirection;
}
std::span<const Core::EnumMember<AwardedSpecialCandyType>> EnumMembers(AwardedSpecialCandyType) {
    return kAwardedSpecialCandyType;
}
std::span<const Core::EnumMember<TileScoreType>> EnumMembers(TileScoreType) {
    return kTileScoreType;
}
std::span<const Core::EnumMember<CoinIcon>> EnumMembers(CoinIcon) {
    return kCoinIcon;
}

// These strings repeat the enum's identifier by hand, so renaming a type means editing its string
// as well. The views point at literals and never dangle.
std::string_view EnumTypeName(CandyColor) {
    return "CandyColor";
}
std::string_view EnumTypeName(CandyType) {
    return "CandyType";
}
std::string_view EnumTypeName(SpecialCandyType) {
    return "SpecialCandyType";
}
std::string_view EnumTypeName(SpecialBlockType) {
    return "SpecialBlockType";
}
std::string_view EnumTypeName(ElementType) {
    return "ElementType";
}
std::string_view EnumTypeName(CollectableType) {
    return "CollectableType";
}
std::string_view EnumTypeName(BoosterType) {
    return "BoosterType";
}
std::string_view EnumTypeName(LimitType) {
    return "LimitType";
}
std::string_view EnumTypeName(MatchType) {
    return "MatchType";
}
std::string_view EnumTypeName(StripeDirection) {
    return "StripeDirection";
}
std::string_view EnumTypeName(AwardedSpecialCandyType) {
    return "AwardedSpecialCandyType";
}
std::string_view EnumTypeName(TileScoreType) {
    return "TileScoreType";
}
// Last of the overloads; an enum without one here has a declaration that fails at link time once
// it is used.
std::string_view EnumTypeName(CoinIcon) {
    return "CoinIcon";
}

}  // namespace Fondant::Game::Common
