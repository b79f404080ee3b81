#include "tiles/StripedCandy.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> StripedCandy::Explode() {
    return {};
}

void StripedCandy::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
