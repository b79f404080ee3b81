/*
 * Clears lines through tileB's cell, chosen by the directions of the two striped candies: three
 * rows when both are horizontal, three columns when both are vertical, one of each otherwise. The
 * lines are first gathered into one list through the shared Collect helpers, which also show the
 * effects, and only then exploded, before gravity starts.
 */
#include "combos/TwoStripedCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "tiles/StripedCandy.h"

namespace Fondant::Game::Common {

void TwoStripedCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>&, Core::FxPool& fxPool) {
    const Tile* centre = tileB.Get();
    const Tile* other = tileA.Get();
    if (centre == nullptr || other == nullptr) {
        return;
    }
    const StripedCandy* first = other->GetObject()->GetComponent<StripedCandy>();
    const StripedCandy* second = centre->GetObject()->GetComponent<StripedCandy>();
    const int x = centre->x;
    const int y = centre->y;
    // Both flags stay false if either tile lacks a StripedCandy, so such a pair clears the cross.
    const bool bothHorizontal = first != nullptr && second != nullptr &&
                                first->direction == StripeDirection::Horizontal &&
                                second->direction == StripeDirection::Horizontal;
    const bool bothVertical = first != nullptr && second != nullptr &&
                              first->direction == StripeDirection::Vertical &&
                              second->direction == StripeDirection::Vertical;

    std::vector<Lumo::Object*> tilesToExplode;
    if (bothHorizontal) {
        // With y = 0 this asks for rows -1, 0 and 1; CollectRow ignores -1, so two rows are
        // collected.
        for (int row = y - 1; row <= y + 1; ++row) {
            ExplodeRow(board, fxPool, tilesToExplode, row);
        }
    } else if (bothVertical) {
        for (int column = x - 1; column <= x + 1; ++column) {
            ExplodeColumn(board, fxPool, tilesToExplode, column);
        }
    } else {
        // Row before column: only the column skips tiles already listed, so the reverse order
        // would list the crossing tile twice.
        ExplodeRow(board, fxPool, tilesToExplode, y);
        ExplodeColumn(board, fxPool, tilesToExplode, x);
    }
    for (Lumo::Object* tile : tilesToExplode) {
        board.ExplodeTileNonRecursive(tile);
    }
    Lumo::Audio::PlaySound("LineVerticalHorizontal");
    board.StartRoutine(board.ApplyGravityAsync(0));
}

void TwoStripedCandyCombo::ExplodeRow(GameBoard& board, Core::FxPool& fxPool,
                                      std::vector<Lumo::Object*>& tilesToExplode, int y) const {
    CombosLocal::CollectRow(board, fxPool, tilesToExplode, y);
}

void TwoStripedCandyCombo::ExplodeColumn(GameBoard& board, Core::FxPool& fxPool,
                                         std::vector<Lumo::Object*>& tilesToExplode, int x) const {
    CombosLocal::CollectColumn(board, fxPool, tilesToExplode, x);
}

}  // namespace Fondant::Game::Common
