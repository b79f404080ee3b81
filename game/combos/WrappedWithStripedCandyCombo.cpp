/*
 * Gathers three rows and then three columns around tileB's cell into one list, with a line effect
 * on each tile, and explodes the list in one pass before gravity starts. If tileB is gone, nothing
 * happens.
 */
#include "combos/WrappedWithStripedCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"

namespace Fondant::Game::Common {

void WrappedWithStripedCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>&,
                                           Core::FxPool& fxPool) {
    const Tile* centre = tileB.Get();
    if (centre == nullptr) {
        return;
    }
    const int x = centre->x;
    const int y = centre->y;
    std::vector<Lumo::Object*> tilesToExplode;
    for (int row = y - 1; row <= y + 1; ++row) {
        ExplodeRow(board, fxPool, tilesToExplode, row);
    }
    // Columns come second because only they skip tiles already in the list. On a full 9 x 9 board
    // with the centre at (4, 4), the rows give 27 tiles and the columns add 18, since 9 of their
    // 27 are already there.
    for (int column = x - 1; column <= x + 1; ++column) {
        ExplodeColumn(board, fxPool, tilesToExplode, column);
    }
    for (Lumo::Object* tile : tilesToExplode) {
        board.ExplodeTileNonRecursive(tile);
    }
    Lumo::Audio::PlaySound("LineVerticalHorizontal");
    board.StartRoutine(board.ApplyGravityAsync(0));
}

void WrappedWithStripedCandyCombo::ExplodeRow(GameBoard& board, Core::FxPool& fxPool,
                                              std::vector<Lumo::Object*>& tilesToExplode, int y) const {
    CombosLocal::CollectRow(board, fxPool, tilesToExplode, y);
}

void WrappedWithStripedCandyCombo::ExplodeColumn(GameBoard& board, Core::FxPool& fxPool,
                                                 std::vector<Lumo::Object*>& tilesToExplode, int x) const {
    CombosLocal::CollectColumn(board, fxPool, tilesToExplode, x);
}

}  // namespace Fondant::Game::Common
