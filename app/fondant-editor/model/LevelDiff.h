#pragma once

#include <string>
#include <vector>

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Editor {

// What changed from one version of a level to another, one line per change.
struct LevelDiff {
    std::vector<std::string> cells;   // "(3,4): RandomCandy -> Chocolate"
    std::vector<std::string> goals;   // "goals[1]: Collect 20 Blue -> Collect 30 Blue", added, removed
    std::vector<std::string> limits;  // "limit: 20 Moves -> 18 Moves"
    std::vector<std::string> other;   // size, id, colours, star thresholds, awards, boosters, chance

    bool Empty() const { return cells.empty() && goals.empty() && limits.empty() && other.empty(); }
    // Cells compare by position; when the size changed, the cells of the common part are compared.
    static LevelDiff Between(const Game::Common::Level& a, const Game::Common::Level& b);
};

}  // namespace Fondant::Editor
