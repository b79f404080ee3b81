/*
 * Answers score and zoom queries by scanning the override lists from front to back and falling
 * back to a default member when nothing matches, so list order decides between overlapping
 * entries. The constructor seeds the booster maps, and validation hands the starting lives and
 * coins to a rule kept with the progress defaults. The score overrides are polymorphic objects
 * owned through unique_ptr, so copying is written by hand on top of Clone, while moving is left to
 * the defaulted members.
 */
#include "common/GameConfiguration.h"

#include "engine/Input.h"
#include "services/ProgressDefaults.h"
#include "tiles/Candy.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

// Walks the enumeration instead of a written-out list, so both maps get an entry for each member
// that EnumMembers reports.
GameConfiguration::GameConfiguration() {
    for (const auto& member : EnumMembers(BoosterType{})) {
        ingameBoosterAmount[member.value] = 1;
        ingameBoosterCost[member.value] = 100;
    }
}

GameConfiguration::~GameConfiguration() = default;

void GameConfiguration::Validate(Core::Validation& check) const {
    // A null result means the value is acceptable; otherwise it is the text reported under the
    // field's name.
    if (const char* problem = ProgressDefaults::StartValueProblem(maxLives)) {
        check.Fail("maxLives", problem);
    }
    if (const char* problem = ProgressDefaults::StartValueProblem(initialCoins)) {
        check.Fail("initialCoins", problem);
    }
}
GameConfiguration::GameConfiguration(GameConfiguration&&) noexcept = default;
GameConfiguration& GameConfiguration::operator=(GameConfiguration&&) noexcept = default;

// Each plain member is copied by name because the vector of unique_ptr rules out a defaulted copy.
// A field added to the class must be added here too, or copies silently keep its default value.
// Copy assignment depends on this list as well.
GameConfiguration::GameConfiguration(const GameConfiguration& other)
    : maxLives(other.maxLives),
      timeToNextLife(other.timeToNextLife),
      livesRefillCost(other.livesRefillCost),
      initialCoins(other.initialCoins),
      numExtraMoves(other.numExtraMoves),
      extraMovesCost(other.extraMovesCost),
      numExtraTime(other.numExtraTime),
      extraTimeCost(other.extraTimeCost),
      defaultTileScore(other.defaultTileScore),
      ingameBoosterAmount(other.ingameBoosterAmount),
      ingameBoosterCost(other.ingameBoosterCost),
      defaultZoomLevel(other.defaultZoomLevel),
      defaultCanvasScalingMatch(other.defaultCanvasScalingMatch),
      resolutionOverrides(other.resolutionOverrides),
      iapItems(other.iapItems) {
    scoreOverrides.reserve(other.scoreOverrides.size());
    for (const auto& entry : other.scoreOverrides) {
        // Clone keeps the derived type, which the dynamic_cast lookups need. A null entry stays
        // null, so positions match the source.
        scoreOverrides.push_back(entry ? entry->Clone() : nullptr);
    }
}

GameConfiguration& GameConfiguration::operator=(const GameConfiguration& other) {
    if (this != &other) {
        // The full copy is made before this object is touched, so an exception while cloning
        // leaves it unchanged. The std::move picks the move assignment; without it this operator
        // would call itself without end.
        GameConfiguration copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {
// The order matters: a striped candy is also a Candy, so the special kinds are asked first.
bool KindOf(const Tile& tile, TileScoreType& kind) {
    if (tile.GetComponent<StripedCandy>() || tile.GetComponent<WrappedCandy>() ||
        tile.GetComponent<ColorBomb>()) {
        kind = TileScoreType::SpecialCandy;
    } else if (tile.GetComponent<SpecialBlock>()) {
        kind = TileScoreType::SpecialBlock;
    } else if (tile.GetComponent<Collectable>()) {
        kind = TileScoreType::Collectable;
    } else if (tile.GetComponent<Candy>()) {
        kind = TileScoreType::NormalCandy;
    } else {
        // `kind` is left as it was, so callers must test the result before using it.
        return false;
    }
    return true;
}
}  // namespace

int GameConfiguration::GetTileScore(const Tile& tile) const {
    TileScoreType kind{};
    if (!KindOf(tile, kind)) {
        return defaultTileScore;
    }
    for (const auto& entry : scoreOverrides) {
        // A null entry or another sort of override casts to null and is skipped. With SpecialCandy
        // entries of 50 and then 80, a striped candy scores 50.
        const auto* tileScore = dynamic_cast<const TileScore*>(entry.get());
        if (tileScore && tileScore->type == kind) {
            return tileScore->score;
        }
    }
    return defaultTileScore;
}

int GameConfiguration::GetElementScore(ElementType type) const {
    for (const auto& entry : scoreOverrides) {
        const auto* elementScore = dynamic_cast<const ElementScore*>(entry.get());
        if (elementScore && elementScore->type == type) {
            return elementScore->score;
        }
    }
    // Elements have no default of their own and share the one for tiles.
    return defaultTileScore;
}

float GameConfiguration::GetZoomLevel() const {
    const int width = Lumo::Screen::Width();
    const int height = Lumo::Screen::Height();
    for (const auto& entry : resolutionOverrides) {
        // Both sides must be equal, with no rotation or nearest match: an override for 1080 by
        // 1920 is not used on a 1920 by 1080 screen.
        if (entry.width == width && entry.height == height) {
            return entry.zoomLevel;
        }
    }
    return defaultZoomLevel;
}

}  // namespace Fondant::Game::Common
