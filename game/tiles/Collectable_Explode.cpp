#include "tiles/Collectable.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> Collectable::Explode() {
    return {};
}

void Collectable::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
