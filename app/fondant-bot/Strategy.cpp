/*
 * Maps a name to a new strategy object by exact, case-sensitive comparison with each class's own
 * constant; the caller owns the result and must check it for null.
 */
#include "Strategy.h"

#include "GreedyStrategy.h"
#include "RandomStrategy.h"
#include "SearchStrategy.h"

namespace Fondant::Bot {

std::unique_ptr<Strategy> Strategy::Make(std::string_view name) {
    if (name == RandomStrategy::StrategyName) {
        return std::make_unique<RandomStrategy>();
    }
    if (name == GreedyStrategy::StrategyName) {
        return std::make_unique<GreedyStrategy>();
    }
    if (name == SearchStrategy::StrategyName) {
        return std::make_unique<SearchStrategy>();
    }
    return nullptr;
}

}  // namespace Fondant::Bot
