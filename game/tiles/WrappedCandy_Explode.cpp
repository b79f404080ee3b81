#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "tiles/Tiles_local.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

std::vector<Lumo::Object*> WrappedCandy::Explode() {
    std::vector<Lumo::Object*> square;
    if (board == nullptr) {
        return square;
    }
    square.reserve(9);
    for (int j = y - 1; j <= y + 1; ++j) {
        for (int i = x - 1; i <= x + 1; ++i) {
            square.push_back(board->GetTile(i, j));
        }
    }
    return square;
}

void WrappedCandy::ShowExplosionFx(Core::FxPool& pool) {
    const Lumo::Vec3 position = GetObject()->Position();
    TilesLocal::PlaceEffect(pool.GetCandyExplosionPool(color), position);
    TilesLocal::PlaceEffect(pool.wrappedExplosionPool, position);
    Lumo::Audio::PlaySound("CandyWrap");
}

}  // namespace Fondant::Game::Common
