#pragma once

#include "Strategy.h"

namespace Fondant::Bot {

// Any usable swap, each with the same chance: the weakest player that still plays.
class RandomStrategy : public Strategy {
public:
    static constexpr std::string_view StrategyName = "random";
    std::string_view Name() const override { return StrategyName; }
    size_t Choose(const BoardView& view, std::mt19937_64& rng) const override;
};

}  // namespace Fondant::Bot
