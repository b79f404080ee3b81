// The class names that tag polymorphic entries in level and configuration files.
#include <array>

#include "common/Goal.h"
#include "common/LevelTile.h"
#include "common/ScoreOverride.h"
#include "core/ObjectSerializer.h"

namespace Fondant::Game::Common {

using Core::MakePolymorphicType;

// The unnamed pointer is not read: its static type selects the overload, so a null pointer serves.
// A new tile class needs an entry here and a larger array count. The strings are the tags found in
// data files, so renaming a class must leave its string unchanged, or existing files stop
// matching.
std::span<const Core::PolymorphicType<LevelTile>> PolymorphicTypes(const LevelTile*) {
    // Static because the returned span does not own its elements; an ordinary local array would be
    // gone once the function returns.
    static const std::array<Core::PolymorphicType<LevelTile>, 5> types{
        MakePolymorphicType<CandyTile, LevelTile>("CandyTile"),
        MakePolymorphicType<SpecialCandyTile, LevelTile>("SpecialCandyTile"),
        MakePolymorphicType<SpecialBlockTile, LevelTile>("SpecialBlockTile"),
        MakePolymorphicType<CollectableTile, LevelTile>("CollectableTile"),
        MakePolymorphicType<HoleTile, LevelTile>("HoleTile"),
    };
    return types;
}

std::span<const Core::PolymorphicType<Goal>> PolymorphicTypes(const Goal*) {
    // The count is part of the array's type, so adding a seventh goal without raising it fails to
    // compile.
    static const std::array<Core::PolymorphicType<Goal>, 6> types{
        MakePolymorphicType<ReachScoreGoal, Goal>("ReachScoreGoal"),
        MakePolymorphicType<CollectCandyGoal, Goal>("CollectCandyGoal"),
        MakePolymorphicType<CollectElementGoal, Goal>("CollectElementGoal"),
        MakePolymorphicType<CollectSpecialBlockGoal, Goal>("CollectSpecialBlockGoal"),
        MakePolymorphicType<CollectCollectableGoal, Goal>("CollectCollectableGoal"),
        MakePolymorphicType<DestroyAllChocolateGoal, Goal>("DestroyAllChocolateGoal"),
    };
    return types;
}

std::span<const Core::PolymorphicType<ScoreOverride>> PolymorphicTypes(const ScoreOverride*) {
    // Both classes store members named "score" and "type", so only the tag tells which enumeration
    // a stored type belongs to.
    static const std::array<Core::PolymorphicType<ScoreOverride>, 2> types{
        MakePolymorphicType<TileScore, ScoreOverride>("TileScore"),
        MakePolymorphicType<ElementScore, ScoreOverride>("ElementScore"),
    };
    return types;
}

}  // namespace Fondant::Game::Common
