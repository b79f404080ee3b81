/*
 * Reduces each property of two levels to text and adds a line wherever the two texts differ, so a
 * difference the text does not show goes unreported. Between is the one entry point: it fills a
 * fresh LevelDiff through Compare and leaves both levels as they were.
 */
#include "LevelDiff.h"

#include <algorithm>

#include "EditorModel.h"
#include "common/Level.h"
#include "core/EnumNames.h"

namespace Fondant::Editor {

using namespace Game::Common;

namespace {

// Follows the stored order, so the same colours in another order read as a change.
std::string Colors(const Level& level) {
    std::string text;
    for (const CandyColor color : level.availableColors) {
        text += (text.empty() ? "" : ",") + std::string(Core::EnumName(color));
    }
    return text.empty() ? "none" : text;
}

std::string Limit(const Level& level) {
    return std::to_string(level.limit) + " " + std::string(Core::EnumName(level.limitType));
}

// A type stored while awards are off reads as "none", so changing it then gives no line.
std::string Award(const Level& level) {
    return level.awardSpecialCandies ? std::string(Core::EnumName(level.awardedSpecialCandyType)) : "none";
}

void Compare(std::vector<std::string>& out, const std::string& what, const std::string& a, const std::string& b) {
    if (a != b) {
        out.push_back(what + ": " + a + " -> " + b);
    }
}

}  // namespace

LevelDiff LevelDiff::Between(const Level& a, const Level& b) {
    LevelDiff diff;
    Compare(diff.other, "id", std::to_string(a.id), std::to_string(b.id));
    Compare(diff.other, "size", std::to_string(a.width) + " x " + std::to_string(a.height),
            std::to_string(b.width) + " x " + std::to_string(b.height));
    const int width = std::min(a.width, b.width);
    const int height = std::min(a.height, b.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Compare(diff.cells, "(" + std::to_string(x) + "," + std::to_string(y) + ")", DescribeCell(a.TileAt(x, y)),
                    DescribeCell(b.TileAt(x, y)));
        }
    }
    Compare(diff.limits, "limit", Limit(a), Limit(b));
    // Goals pair up by index, not by content: removing the first of goals A and B gives "A -> B"
    // at goals[0] and "B -> none" at goals[1]. Looping to the larger count is what brings out
    // added and removed goals; a null goal reads as "none".
    const size_t goals = std::max(a.goals.size(), b.goals.size());
    for (size_t i = 0; i < goals; ++i) {
        const std::string name = "goals[" + std::to_string(i) + "]";
        const std::string before = i < a.goals.size() && a.goals[i] ? a.goals[i]->ToString() : "none";
        const std::string after = i < b.goals.size() && b.goals[i] ? b.goals[i]->ToString() : "none";
        Compare(diff.goals, name, before, after);
    }
    Compare(diff.other, "availableColors", Colors(a), Colors(b));
    Compare(diff.other, "score1", std::to_string(a.score1), std::to_string(b.score1));
    Compare(diff.other, "score2", std::to_string(a.score2), std::to_string(b.score2));
    Compare(diff.other, "score3", std::to_string(a.score3), std::to_string(b.score3));
    Compare(diff.other, "award", Award(a), Award(b));
    Compare(diff.other, "collectableChance", std::to_string(a.collectableChance),
            std::to_string(b.collectableChance));
    for (const auto& member : EnumMembers(BoosterType{})) {
        // A booster missing from the map equals one stored as false, so writing out explicit false
        // entries is no change.
        const auto on = [&](const Level& level) {
            const auto it = level.availableBoosters.find(member.value);
            return it != level.availableBoosters.end() && it->second ? std::string("on") : std::string("off");
        };
        Compare(diff.other, "availableBoosters." + std::string(member.name), on(a), on(b));
    }
    return diff;
}

}  // namespace Fondant::Editor
