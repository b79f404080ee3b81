#pragma once

#include "Strategy.h"

namespace Fondant::Bot {

struct BotMove;

// One move of look-ahead: combos first, then the swap that makes the strongest special candy,
// fires the specials already on the board, and takes what the goals still ask for (candies of
// a colour, elements, blocks next to the line, ground under a collectable). Lower lines win
// ties of value, because they shake more of the board loose.
class GreedyStrategy : public Strategy {
public:
    static constexpr std::string_view StrategyName = "greedy";
    std::string_view Name() const override { return StrategyName; }
    size_t Choose(const BoardView& view, std::mt19937_64& rng) const override;

    // The value the strategy gives a move (public for tests).
    static int Value(const BoardView& view, const BotMove& move);
};

}  // namespace Fondant::Bot
