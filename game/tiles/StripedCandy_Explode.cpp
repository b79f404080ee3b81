#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "tiles/StripedCandy.h"
#include "tiles/Tiles_local.h"

namespace Fondant::Game::Common {

std::vector<Lumo::Object*> StripedCandy::Explode() {
    std::vector<Lumo::Object*> line;
    cachedTiles.clear();
    if (board == nullptr) {
        return line;
    }
    if (direction == StripeDirection::Horizontal) {
        for (int i = 0; i < board->Width(); ++i) {
            line.push_back(board->GetTile(i, y));
        }
    } else {
        for (int j = 0; j < board->Height(); ++j) {
            line.push_back(board->GetTile(x, j));
        }
    }
    // The effect draws along the line as it was when the candy went off.
    for (Lumo::Object* tile : line) {
        if (tile != nullptr) {
            cachedTiles.push_back(tile);
        }
    }
    return line;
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
