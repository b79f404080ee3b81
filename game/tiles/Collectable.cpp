#include "tiles/Collectable.h"

namespace Fondant::Game::Common {

// Collectables are counted when they leave the board, not here.
void Collectable::UpdateGameState(GameState&) {}

}  // namespace Fondant::Game::Common
