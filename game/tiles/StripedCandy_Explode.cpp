/*
 * Takes the candy's whole row or column and later places an effect on each tile found there.
 * ExplodeInto fills `cachedTiles` and ShowExplosionFx reads it, so the explosion must be worked
 * out before its effect is shown.
 */
#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "tiles/StripedCandy.h"
#include "tiles/Tiles_local.h"

namespace Fondant::Game::Common {

void StripedCandy::ExplodeInto(std::vector<Lumo::Object*>& reached) {
    // Cleared before the board test, so a candy without a board does not draw the line of an
    // earlier explosion.
    cachedTiles.clear();
    if (board == nullptr) {
        return;
    }
    const bool alongRow = direction == StripeDirection::Horizontal;
    const int length = alongRow ? board->Width() : board->Height();
    for (int k = 0; k < length; ++k) {
        Lumo::Object* tile = alongRow ? board->GetTile(k, y) : board->GetTile(x, k);
        // Null results are appended too, so readers of `reached` must skip them. The line includes
        // the candy's own cell.
        reached.push_back(tile);
        // The effect draws along the line as it was when the candy went off.
        if (tile != nullptr) {
            cachedTiles.push_back(tile);
        }
    }
}

void StripedCandy::ShowExplosionFx(Core::FxPool& pool) {
    TilesLocal::PlaceEffect(pool.GetCandyExplosionPool(color), GetObject()->Position());
    for (const Lumo::Object* tile : cachedTiles) {
        if (tile != nullptr) {
            TilesLocal::PlaceEffect(pool.GetStripedExplosionPool(direction), tile->Position());
        }
    }
    Lumo::Audio::PlaySound("LineVerticalHorizontal");
}

}  // namespace Fondant::Game::Common
