/*
 * Copies a level, finds its cells by position and checks that its parts fit together. The copy
 * constructor clones tiles and goals one by one; copy assignment builds on it and on the move.
 * TileAt answers null for whatever it cannot find, so callers may probe past the edge of the
 * board.
 */
#include "common/Level.h"

#include <string>

#include "core/ObjectSerializer.h"

namespace Fondant::Game::Common {

Level::Level() = default;
Level::~Level() = default;
Level::Level(Level&&) noexcept = default;
Level& Level::operator=(Level&&) noexcept = default;

// The list is written by hand: a field added to Level has to be added here too, or copies get its
// default value.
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
        // Null cells are copied as null entries, because skipping them would shift the index of
        // each later cell.
        tiles.push_back(tile ? tile->Clone() : nullptr);
    }
    goals.reserve(other.goals.size());
    for (const auto& goal : other.goals) {
        goals.push_back(goal ? goal->Clone() : nullptr);
    }
}

Level& Level::operator=(const Level& other) {
    if (this != &other) {
        // The clones are made before anything in this level changes, so an exception while copying
        // leaves it as it was. The next line uses the move assignment, not this operator again.
        Level copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LevelTile* Level::TileAt(int x, int y) const {
    // The x test matters even where the index would be in range: on a board 9 wide, (9, 0) would
    // give index 9, which is cell (0, 1).
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x + y * width);
    return index < tiles.size() ? tiles[index].get() : nullptr;
}

void Level::Validate(Core::Validation& check) const {
    if (width < 1) {
        check.Fail("width", "must be at least 1");
    }
    if (height < 1) {
        check.Fail("height", "must be at least 1");
    }
    // Widened before multiplying, since two large int values could overflow the product.
    const int64_t cells = static_cast<int64_t>(width) * height;
    if (static_cast<int64_t>(tiles.size()) != cells) {
        check.Fail("tiles", "has " + std::to_string(tiles.size()) + " entries; a " + std::to_string(width) +
                                " x " + std::to_string(height) + " board needs " + std::to_string(cells));
    }
    // Refills draw from these colours; an empty list leaves nothing to draw.
    if (availableColors.empty()) {
        check.Fail("availableColors", "needs at least one colour");
    }
    for (const auto& member : EnumMembers(BoosterType{})) {
        // An entry set to false is enough; only a missing key is reported.
        if (!availableBoosters.contains(member.value)) {
            check.Fail("availableBoosters", "has no entry for " + std::string(member.name));
        }
    }
    for (size_t i = 0; i < goals.size(); ++i) {
        if (!goals[i]) {
            check.Fail("goals[" + std::to_string(i) + "]", "is null; every goal needs a class");
        }
    }
}

}  // namespace Fondant::Game::Common
