#pragma once

#include <map>
#include <memory>
#include <vector>

#include "common/Enumerations.h"
#include "common/IapItem.h"
#include "common/ResolutionOverride.h"
#include "common/ScoreOverride.h"
#include "core/ObjectSerializer.h"
#include "core/PolymorphicType.h"

namespace Fondant::Game::Common {

class Tile;

// Game-wide rules and prices from the resource "game_configuration". Every member may be left
// out of the file and keeps the default below.
class GameConfiguration {
public:
    GameConfiguration();
    ~GameConfiguration();
    GameConfiguration(const GameConfiguration& other);
    GameConfiguration& operator=(const GameConfiguration& other);
    GameConfiguration(GameConfiguration&&) noexcept;
    GameConfiguration& operator=(GameConfiguration&&) noexcept;

    int maxLives = 0;
    int timeToNextLife = 0;  // seconds
    int livesRefillCost = 0;
    int initialCoins = 0;
    int numExtraMoves = 0;
    int extraMovesCost = 0;
    int numExtraTime = 0;  // seconds
    int extraTimeCost = 0;
    int defaultTileScore = 0;
    std::vector<std::unique_ptr<ScoreOverride>> scoreOverrides;
    std::map<BoosterType, int> ingameBoosterAmount;  // 1 of each unless the file says otherwise
    std::map<BoosterType, int> ingameBoosterCost;    // 100 of each unless the file says otherwise
    float defaultZoomLevel = 0;
    float defaultCanvasScalingMatch = 0;
    std::vector<ResolutionOverride> resolutionOverrides;
    std::vector<IapItem> iapItems;

    // The first TileScore matching the tile's kind (special candy, block, collectable, plain
    // candy, checked in that order), else defaultTileScore.
    int GetTileScore(const Tile& tile) const;
    // The first ElementScore for `type`, else defaultTileScore.
    int GetElementScore(ElementType type) const;
    // The zoom of the first override for exactly the current screen size, else defaultZoomLevel.
    float GetZoomLevel() const;

    // The start values of a new account's lives and coins follow the progress store's rule.
    void Validate(Core::Validation& check) const;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        constexpr auto optional = Core::Presence::Optional;
        v.Field("maxLives", self.maxLives, optional);
        v.Field("timeToNextLife", self.timeToNextLife, optional);
        v.Field("livesRefillCost", self.livesRefillCost, optional);
        v.Field("initialCoins", self.initialCoins, optional);
        v.Field("numExtraMoves", self.numExtraMoves, optional);
        v.Field("extraMovesCost", self.extraMovesCost, optional);
        v.Field("numExtraTime", self.numExtraTime, optional);
        v.Field("extraTimeCost", self.extraTimeCost, optional);
        v.Field("defaultTileScore", self.defaultTileScore, optional);
        v.Field("scoreOverrides", self.scoreOverrides, optional);
        v.Field("ingameBoosterAmount", self.ingameBoosterAmount, optional);
        v.Field("ingameBoosterCost", self.ingameBoosterCost, optional);
        v.Field("defaultZoomLevel", self.defaultZoomLevel, optional);
        v.Field("defaultCanvasScalingMatch", self.defaultCanvasScalingMatch, optional);
        v.Field("resolutionOverrides", self.resolutionOverrides, optional);
        v.Field("iapItems", self.iapItems, optional);
    }
};

}  // namespace Fondant::Game::Common
