/*
 * Leaves the whole job to the board's ExplodeTile, keeping no state of its own.
 */
#include "boosters/LollipopBooster.h"

#include "common/GameBoard.h"

namespace Fondant::Game::Common {

void LollipopBooster::Resolve(GameBoard& board, Lumo::Object* tile) {
    board.ExplodeTile(tile, false);
}

}  // namespace Fondant::Game::Common
