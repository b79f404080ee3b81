#pragma once

#include <map>
#include <memory>
#include <vector>

#include "common/Enumerations.h"
#include "common/Goal.h"
#include "common/LevelTile.h"

namespace Fondant::Core {
class Validation;
}

namespace Fondant::Game::Common {

// The static description of one level, read afresh from "Levels/<id>" at every level start.
// During play only the elementType of its cells changes (the elements still on the board).
class Level {
public:
    Level();
    ~Level();
    // Copies are deep: each copy owns its own cells and goals.
    Level(const Level& other);
    Level& operator=(const Level& other);
    Level(Level&&) noexcept;
    Level& operator=(Level&&) noexcept;

    int id = 0;
    int width = 0;
    int height = 0;
    // width * height entries in cell-index order (x + y * width); null is a cell without a tile.
    std::vector<std::unique_ptr<LevelTile>> tiles;
    LimitType limitType = LimitType::Moves;
    int limit = 0;  // moves, or seconds
    std::vector<std::unique_ptr<Goal>> goals;
    std::vector<CandyColor> availableColors;
    int score1 = 0;
    int score2 = 0;
    int score3 = 0;
    bool awardSpecialCandies = false;
    AwardedSpecialCandyType awardedSpecialCandyType = AwardedSpecialCandyType::Striped;
    int collectableChance = 0;  // percent, against a random integer in 0..99
    std::map<BoosterType, bool> availableBoosters;

    // The cell at (x, y), or null outside the board or for an empty cell.
    LevelTile* TileAt(int x, int y) const;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("id", self.id);
        v.Field("width", self.width);
        v.Field("height", self.height);
        v.Field("tiles", self.tiles);
        v.Field("limitType", self.limitType);
        v.Field("limit", self.limit);
        v.Field("goals", self.goals);
        v.Field("availableColors", self.availableColors);
        v.Field("score1", self.score1);
        v.Field("score2", self.score2);
        v.Field("score3", self.score3);
        v.Field("awardSpecialCandies", self.awardSpecialCandies);
        v.Field("awardedSpecialCandyType", self.awardedSpecialCandyType);
        v.Field("collectableChance", self.collectableChance);
        v.Field("availableBoosters", self.availableBoosters);
    }
    // What the member types alone cannot say: board size, cell count, colours, boosters.
    void Validate(Core::Validation& check) const;
};

}  // namespace Fondant::Game::Common
