/*
 * Searches a level for design mistakes and returns them as text. Problems first tallies the
 * elements, blocks and fixed candies on the board, then looks for lines present at the start, and
 * after that judges the limit, the goals, the star thresholds and the collectable chance. The
 * goals are measured against the tallies, so the counting loop has to finish first. A problem does
 * not end the search, so one call can report several.
 */
#include "common/LevelCheck.h"

#include <algorithm>
#include <map>

#include "common/GameState.h"
#include "common/Level.h"

namespace Fondant::Game::Common {

namespace {

std::string Problem(const std::string& member, const std::string& what) {
    return "member \"" + member + "\": " + what;
}

std::string GoalPath(size_t index) {
    return "goals[" + std::to_string(index) + "]";
}

// The colour a level file fixes for a cell (plain, striped or wrapped candy); false for random
// candies and everything without a colour.
bool FixedColour(const LevelTile* tile, CandyColor& colour) {
    // The cast needs CandyType and CandyColor to list the colours in the same order. A null cell
    // makes both dynamic_casts null, so it counts as having no colour.
    if (const auto* candy = dynamic_cast<const CandyTile*>(tile);
        candy && candy->type != CandyType::RandomCandy) {
        colour = static_cast<CandyColor>(candy->type);
        return true;
    }
    if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile);
        special && special->type != SpecialCandyType::ColorBomb) {
        // Drops the kind of special candy and keeps its colour: values 1, 7 and 13 all give colour
        // 1. This holds while SpecialCandyType lists its coloured kinds in blocks of six, each in
        // the order of CandyColor.
        colour = static_cast<CandyColor>(static_cast<int>(special->type) % 6);
        return true;
    }
    return false;
}

bool IsRandomCandy(const LevelTile* tile) {
    const auto* candy = dynamic_cast<const CandyTile*>(tile);
    return candy && candy->type == CandyType::RandomCandy;
}

// A random candy avoids a line with the two cells to its left and the two above it, which are
// made before it; a fixed candy made after two such cells may still complete one.
bool MayEndALine(const Level& level, int x, int y, int dx, int dy) {
    // The step (dx, dy) is (1, 0) for a row and (0, 1) for a column. Only the last cell of a
    // possible three is tested, so it needs two cells before it: at x = 1 a row check gives 1 - 2
    // < 0 and stops.
    CandyColor colour{};
    if (!FixedColour(level.TileAt(x, y), colour) || x - 2 * dx < 0 || y - 2 * dy < 0) {
        return false;
    }
    for (int step = 1; step <= 2; ++step) {
        const LevelTile* before = level.TileAt(x - step * dx, y - step * dy);
        CandyColor other{};
        // A fixed neighbour has to share the colour, while a random one is taken as a possible
        // match. Anything else, such as a block, a hole or an empty cell, breaks the line. Red,
        // random, red is therefore reported at the third cell.
        if (FixedColour(before, other) ? other != colour : !IsRandomCandy(before)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> LevelCheck::Problems(const Level& level) {
    std::vector<std::string> problems;
    std::map<ElementType, int> layers;
    std::map<SpecialBlockType, int> blocks;
    std::map<CandyColor, int> fixedCandies;
    for (size_t i = 0; i < level.tiles.size(); ++i) {
        const LevelTile* tile = level.tiles[i].get();
        if (!tile) {
            continue;
        }
        if (dynamic_cast<const HoleTile*>(tile) && tile->elementType != ElementType::None) {
            problems.push_back(Problem("tiles[" + std::to_string(i) + "].elementType",
                                       "a hole cannot hold an element; nothing could ever clear it"));
        }
        ++layers[tile->elementType];
        // Two Syrup2 cells and one Syrup1 cell give a count of 2 for Syrup2 and 3 for Syrup1.
        if (tile->elementType == ElementType::Syrup2) {
            ++layers[ElementType::Syrup1];  // its second layer clears as one-layer syrup
        }
        if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile)) {
            ++blocks[block->type];
        }
        CandyColor colour{};
        if (FixedColour(tile, colour)) {
            ++fixedCandies[colour];
        }
    }

    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            // Joined with "or", so a cell that ends both a row and a column is reported once.
            if (MayEndALine(level, x, y, 1, 0) || MayEndALine(level, x, y, 0, 1)) {
                problems.push_back(
                    Problem("tiles[" + std::to_string(x + y * level.width) + "]",
                            "the fixed candy at (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") may start the level in a line with the random candies before it"));
            }
        }
    }

    if (level.limit < 1) {
        problems.push_back(Problem("limit", "must be at least 1"));
    }
    if (level.goals.empty()) {
        problems.push_back(Problem("goals", "a level needs at least one goal"));
    }
    GameState start;
    start.Reset();
    for (size_t i = 0; i < level.goals.size(); ++i) {
        // A null goal matches none of the tests below and adds nothing here; Level::Validate
        // reports it.
        const Goal* goal = level.goals[i].get();
        // An amount or score of 0 is met before the first move: the goal asks nothing, and a level
        // made only of such goals is decided before it is played.
        if (goal && goal->IsComplete(start)) {
            problems.push_back(Problem(GoalPath(i), goal->ToString() + ": met before the first move"));
            // A goal already met gets this one message and skips the supply checks.
            continue;
        }
        if (const auto* candy = dynamic_cast<const CollectCandyGoal*>(goal)) {
            const bool refilled = std::find(level.availableColors.begin(), level.availableColors.end(),
                                            candy->candyType) != level.availableColors.end();
            // When refills bring the colour, no amount is too large. Otherwise only the fixed
            // candies count, striped and wrapped ones included: 3 of them cannot meet an amount of
            // 5. Random candies add nothing, as they have no fixed colour.
            if (!refilled && candy->amount > fixedCandies[candy->candyType]) {
                problems.push_back(
                    Problem(GoalPath(i), goal->ToString() + ": the colour is not in availableColors"));
            }
        } else if (const auto* element = dynamic_cast<const CollectElementGoal*>(goal)) {
            // None is ruled out first because cells without an element are tallied under it and
            // would pass for supply. An element that is not on the board reads as 0 from the map,
            // so even an amount of 1 is reported.
            if (element->elementType == ElementType::None || element->amount > layers[element->elementType]) {
                problems.push_back(Problem(GoalPath(i), goal->ToString() + ": the board has only " +
                                                            std::to_string(layers[element->elementType])));
            }
        } else if (const auto* block = dynamic_cast<const CollectSpecialBlockGoal*>(goal)) {
            // Unbreakable gets its own message before any counting, since having enough of them on
            // the board would not help. For the others, one chocolate is enough for a goal of 20,
            // but one marshmallow is too few for a goal of 2.
            if (block->specialBlockType == SpecialBlockType::Unbreakable) {
                problems.push_back(
                    Problem(GoalPath(i), goal->ToString() + ": unbreakable blocks never break"));
            } else if (blocks[block->specialBlockType] == 0 ||
                       (block->specialBlockType == SpecialBlockType::Marshmallow &&
                        block->amount > blocks[block->specialBlockType])) {
                // Chocolate grows, so only marshmallows are limited to what the file places.
                problems.push_back(Problem(GoalPath(i), goal->ToString() + ": the board has only " +
                                                            std::to_string(blocks[block->specialBlockType])));
            }
        } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal) &&
                   blocks[SpecialBlockType::Chocolate] == 0) {
            problems.push_back(Problem(GoalPath(i), "the board has no chocolate to destroy"));
        }
    }
    // Equal thresholds are reported as well: 100, 100, 200 fails on the first comparison.
    if (!(level.score1 < level.score2 && level.score2 < level.score3)) {
        problems.push_back(Problem("score1", "the star thresholds must rise: score1 < score2 < score3"));
    }
    // Only negative values are reported; a chance of 0 passes.
    if (level.collectableChance < 0) {
        problems.push_back(Problem("collectableChance", "below 0 no collectable ever comes in"));
    }
    return problems;
}

}  // namespace Fondant::Game::Common
