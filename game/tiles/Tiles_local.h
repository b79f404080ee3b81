#pragma once

// Helpers of the tiles' explosion files.

#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Fondant::Game::Common::TilesLocal {

// Effects play on activation and hand themselves back; placing one is all there is to do.
inline void PlaceEffect(Core::ObjectPool* pool, Lumo::Vec3 position) {
    Core::FxPool::Place(pool, position);
}

}  // namespace Fondant::Game::Common::TilesLocal
