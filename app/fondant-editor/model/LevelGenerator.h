#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Level.h"

namespace Fondant::Editor {

// What a generated level asks of the player; each theme paints its own pieces on the board.
enum class LevelTheme { Score, Candy, Honey, Ice, Syrup, DoubleSyrup, Marshmallow, Chocolate, Fruit };

// The parameters of a generated level before the search tunes its limit and goal amounts.
struct LevelRecipe {
    int id = 1;
    int width = 9;
    int height = 9;
    int holePattern = 0;  // 0 none, 1 corners, 2 corner steps, 3 side notches, 4 a split at the top
    int colors = 5;
    Game::Common::LimitType limitType = Game::Common::LimitType::Moves;
    int limit = 20;
    LevelTheme theme = LevelTheme::Score;
    int pieces = 0;        // cells the theme paints (layers, blocks, chocolate, fruit on the board)
    int amount = 0;        // candies or points the goal asks for (Candy, Score, Fruit themes)
    int marshmallows = 0;  // marshmallows in the way on themes that are not about them
    int region = 0;        // where the pieces go: 0 middle band, 1 bottom rows, 2 frame, 3 scattered
    uint64_t seed = 1;     // the cells chosen inside the region

    // A recipe drawn from the seed: theme, board, colours, limit kind and pieces.
    static LevelRecipe Draw(uint64_t seed);
};

// The level a recipe describes, with every goal's amount as the recipe says. It passes the
// level checker: only random candies, every goal within what the board holds.
Game::Common::Level BuildLevel(const LevelRecipe& recipe);

// The two knobs the search turns, applied to a level: its limit, and its goals' amounts scaled
// by `amountPercent` of the base level's (a board-bound goal never asks for more than the board
// holds, and no goal for less than one).
Game::Common::Level Tuned(const Game::Common::Level& base, int limit, int amountPercent);

// Star thresholds from the scores of won runs: every win earns a star, about half of them two
// and one in six three, spaced so the stars stand apart on the score bar. Rounded to hundreds
// and always rising.
void SetStarThresholds(Game::Common::Level& level, std::vector<int> wonScores);

// How the judge found a level: its win rate (0..1) and the score of every won run.
struct Verdict {
    double winRate = 0;
    std::vector<int> wonScores;
};

struct GenerateSettings {
    double target = 0.5;      // the win rate wanted, 0..1
    double tolerance = 0.05;  // accepted when the measured rate is this close
    uint64_t seed = 1;
    int maxTries = 30;   // levels judged before giving up
    int maxDesigns = 3;  // recipes drawn when there is no --like level
};

struct GenerateResult {
    bool reached = false;
    Game::Common::Level level;  // the level found, or the closest one tried
    Verdict verdict;
    int tries = 0;
    std::string message;  // why the target was not reached
};

// Searches the limit and the goals' amounts (and, without a starting level, recipes drawn from
// the seed) for a level the judge finds within the tolerance of the target. The same seed,
// start and judge always give the same level.
class LevelGenerator {
public:
    using Judge = std::function<Verdict(const Game::Common::Level&)>;
    static GenerateResult Run(const GenerateSettings& settings, const Judge& judge,
                              const std::optional<Game::Common::Level>& like = std::nullopt, int id = 1);

    static constexpr int MinMoves = 5;
    static constexpr int MaxMoves = 60;
    static constexpr int MinSeconds = 20;
    static constexpr int MaxSeconds = 300;
    static constexpr int SecondsStep = 5;
    static constexpr int MinAmountPercent = 40;
    static constexpr int MaxAmountPercent = 250;
    static constexpr int MaxTurns = 8;  // hand-overs between the two knobs per design
};

}  // namespace Fondant::Editor
