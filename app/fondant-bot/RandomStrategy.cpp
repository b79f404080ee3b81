/*
 * Draws a uniform index; both bounds are inclusive, so view.moves must not be empty.
 */
#include "RandomStrategy.h"

#include "BoardView.h"

namespace Fondant::Bot {

size_t RandomStrategy::Choose(const BoardView& view, std::mt19937_64& rng) const {
    std::uniform_int_distribution<size_t> pick(0, view.moves.size() - 1);
    return pick(rng);
}

}  // namespace Fondant::Bot
