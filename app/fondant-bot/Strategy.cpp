#include "Strategy.h"

#include "GreedyStrategy.h"
#include "RandomStrategy.h"

namespace Fondant::Bot {

std::unique_ptr<Strategy> Strategy::Make(std::string_view name) {
    if (name == RandomStrategy::StrategyName) {
        return std::make_unique<RandomStrategy>();
    }
    if (name == GreedyStrategy::StrategyName) {
        return std::make_unique<GreedyStrategy>();
    }
    return nullptr;
}

}  // namespace Fondant::Bot
