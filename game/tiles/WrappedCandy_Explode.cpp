#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> WrappedCandy::Explode() {
    return {};
}

void WrappedCandy::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
