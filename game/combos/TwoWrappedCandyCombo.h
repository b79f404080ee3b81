#pragma once

#include "combos/Combo.h"

namespace Fondant::Game::Common {

// Clears the 5 x 5 square around the combo's centre.
class TwoWrappedCandyCombo : public Combo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
