#include "tiles/Candy.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> Candy::Explode() {
    return {};
}

void Candy::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
