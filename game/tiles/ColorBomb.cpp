#include "tiles/ColorBomb.h"

namespace Fondant::Game::Common {

// A colour bomb counts toward no goal.
void ColorBomb::UpdateGameState(GameState&) {}

}  // namespace Fondant::Game::Common
