/*
 * Hands the block's type to the game state, so one method serves every kind of block.
 */
#include "tiles/SpecialBlock.h"

#include "common/GameState.h"

namespace Fondant::Game::Common {

void SpecialBlock::UpdateGameState(GameState& state) {
    state.AddSpecialBlock(type);
}

}  // namespace Fondant::Game::Common
