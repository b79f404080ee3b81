#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "tiles/ColorBomb.h"
#include "tiles/Tiles_local.h"

namespace Fondant::Game::Common {

// On its own a colour bomb takes only itself; its board-wide effect belongs to the combos.
void ColorBomb::ExplodeInto(std::vector<Lumo::Object*>& reached) {
    reached.push_back(GetObject());
}

void ColorBomb::ShowExplosionFx(Core::FxPool& pool) {
    TilesLocal::PlaceEffect(pool.colorBombExplosionPool, GetObject()->Position());
    Lumo::Audio::PlaySound("ColorBomb");
}

}  // namespace Fondant::Game::Common
