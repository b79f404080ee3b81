/*
 * Hands the candy's colour to the game state; the tile keeps no tally.
 */
#include "tiles/Candy.h"

#include "common/GameState.h"

namespace Fondant::Game::Common {

void Candy::UpdateGameState(GameState& state) {
    state.AddCandy(color);
}

}  // namespace Fondant::Game::Common
