/*
 * Gathers the 25 cells around tileB, explodes them non-recursively, then shows the explosion
 * effect, plays the sound and starts gravity.
 */
#include "combos/TwoWrappedCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"

namespace Fondant::Game::Common {

void TwoWrappedCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>&, Core::FxPool& fxPool) {
    const Tile* centre = tileB.Get();
    if (centre == nullptr) {
        return;
    }
    const int x = centre->x;
    const int y = centre->y;
    std::vector<Lumo::Object*> square;
    square.reserve(25);
    // The whole square is read before anything explodes; for a centre at (4, 4) it runs from (2,
    // 2) to (6, 6), row by row.
    for (int j = y - 2; j <= y + 2; ++j) {
        for (int i = x - 2; i <= x + 2; ++i) {
            square.push_back(board.GetTile(i, j));
        }
    }
    for (Lumo::Object* tile : square) {
        board.ExplodeTileNonRecursive(tile);
    }
    CombosLocal::PlaceEffect(fxPool.wrappedExplosionPool, centre->GetObject()->Position());
    Lumo::Audio::PlaySound("CandyWrap");
    board.StartRoutine(board.ApplyGravityAsync(0));
}

}  // namespace Fondant::Game::Common
