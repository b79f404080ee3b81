#include "tiles/SpecialBlock.h"

namespace Fondant::Game::Common {

// Placeholder until the explosion rules land.
std::vector<Lumo::Object*> SpecialBlock::Explode() {
    return {};
}

void SpecialBlock::ShowExplosionFx(Core::FxPool&) {}

}  // namespace Fondant::Game::Common
