#include "common/Level.h"

namespace Fondant::Game::Common {

Level::Level() = default;
Level::~Level() = default;
Level::Level(Level&&) noexcept = default;
Level& Level::operator=(Level&&) noexcept = default;

Level::Level(const Level& other)
    : id(other.id),
      width(other.width),
      height(other.height),
      limitType(other.limitType),
      limit(other.limit),
      availableColors(other.availableColors),
      score1(other.score1),
      score2(other.score2),
      score3(other.score3),
      awardSpecialCandies(other.awardSpecialCandies),
      awardedSpecialCandyType(other.awardedSpecialCandyType),
      collectableChance(other.collectableChance),
      availableBoosters(other.availableBoosters) {
    tiles.reserve(other.tiles.size());
    for (const auto& tile : other.tiles) {
        tiles.push_back(tile ? tile->Clone() : nullptr);
    }
    goals.reserve(other.goals.size());
    for (const auto& goal : other.goals) {
        goals.push_back(goal ? goal->Clone() : nullptr);
    }
}

Level& Level::operator=(const Level& other) {
    if (this != &other) {
        Level copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LevelTile* Level::TileAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x + y * width);
    return index < tiles.size() ? tiles[index].get() : nullptr;
}

}  // namespace Fondant::Game::Common
