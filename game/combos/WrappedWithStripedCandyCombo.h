#pragma once

#include "combos/Combo.h"

namespace Fondant::Game::Common {

// A striped and a wrapped candy together: three rows and three columns through the centre.
class WrappedWithStripedCandyCombo : public Combo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;

    // Collect the tiles of one row or column and show the line effect on each. A row takes
    // every tile as it comes; a column skips tiles already collected (a crossing row took them),
    // but still shows its effect on them.
    void ExplodeRow(GameBoard& board, Core::FxPool& fxPool, std::vector<Lumo::Object*>& tilesToExplode,
                    int y) const;
    void ExplodeColumn(GameBoard& board, Core::FxPool& fxPool, std::vector<Lumo::Object*>& tilesToExplode,
                       int x) const;
};

}  // namespace Fondant::Game::Common
