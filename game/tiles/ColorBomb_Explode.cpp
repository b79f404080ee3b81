#include "tiles/ColorBomb.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> ColorBomb::Explode() {
    return {};
}

void ColorBomb::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
