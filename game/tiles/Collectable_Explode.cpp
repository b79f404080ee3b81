#include "tiles/Collectable.h"

namespace Fondant::Game::Common {

// Collectables leave at the bottom of the board, never by an explosion of their own.
void Collectable::ExplodeInto(std::vector<Lumo::Object*>&) {}

void Collectable::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
