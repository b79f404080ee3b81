#include "core/FxPool.h"
#include "engine/Object.h"
#include "tiles/SpecialBlock.h"
#include "tiles/Tiles_local.h"

namespace Fondant::Game::Common {

// A block takes nothing with it; its own damage rules live with the board's blockers.
void SpecialBlock::ExplodeInto(std::vector<Lumo::Object*>&) {}

void SpecialBlock::ShowExplosionFx(Core::FxPool& pool) {
    TilesLocal::PlaceEffect(pool.GetSpecialBlockExplosion(type), GetObject()->Position());
}

}  // namespace Fondant::Game::Common
