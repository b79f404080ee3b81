/*
 * Takes the nine cells centred on the candy, its own included, and shows the colour effect and the
 * wrapped effect together at its position.
 */
#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "tiles/Tiles_local.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

void WrappedCandy::ExplodeInto(std::vector<Lumo::Object*>& reached) {
    if (board == nullptr) {
        return;
    }
    for (int j = y - 1; j <= y + 1; ++j) {
        for (int i = x - 1; i <= x + 1; ++i) {
            // Edges are not clipped: at (0, 0) this asks for (-1, -1) to (1, 1) and relies on
            // GetTile to cope. Results go in unchecked, so readers must allow for null.
            reached.push_back(board->GetTile(i, j));
        }
    }
}

void WrappedCandy::ShowExplosionFx(Core::FxPool& pool) {
    const Lumo::Vec3 position = GetObject()->Position();
    TilesLocal::PlaceEffect(pool.GetCandyExplosionPool(color), position);
    TilesLocal::PlaceEffect(pool.wrappedExplosionPool, position);
    Lumo::Audio::PlaySound("CandyWrap");
}

}  // namespace Fondant::Game::Common
