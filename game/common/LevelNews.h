#pragma once

#include <map>
#include <string>
#include <vector>

namespace Fondant::Game::Common {

class Level;

// Something a player learns once: a blocker, an element, a fruit, a special candy laid on the
// board, the clock, or a kind of goal.
enum class Novelty {
    Striped,
    Wrapped,
    ColorBomb,
    Marshmallow,
    Chocolate,
    Unbreakable,
    Honey,
    Ice,
    Syrup1,
    Syrup2,
    Cherry,
    Watermelon,
    Clock,
    ScoreGoal,
    CandyGoal,
    ElementGoal,
    BlockGoal,
    FruitGoal,
    NoChocolateGoal,
};

// What a level brings that the levels before it did not, worked out from the level set itself
// so that the start popup stays true however the levels are reordered or redrawn.
class LevelNews {
public:
    // Everything `level` holds, in the order of Novelty.
    static std::vector<Novelty> Holds(const Level& level);
    // The things of `level` absent from every level numbered below it, given for each thing the
    // lowest level number that holds it. A kind of goal is left out where the goal's own target
    // is new too (the goal's row already says what to do with it), and on the first level,
    // whose goals are the game itself.
    static std::vector<Novelty> NewIn(const Level& level, const std::map<Novelty, int>& firstLevel);
    // The same against the shipped levels ("Levels/1" upwards until one is missing), read once
    // per resource folder. A level that does not load teaches nothing.
    static std::vector<Novelty> NewIn(const Level& level);
    // For each thing, the lowest shipped level number that holds it.
    static const std::map<Novelty, int>& FirstShippedLevels();
    // A level's things folded into `firstLevel` (the lowest number wins).
    static void Note(const Level& level, std::map<Novelty, int>& firstLevel);
};

}  // namespace Fondant::Game::Common
