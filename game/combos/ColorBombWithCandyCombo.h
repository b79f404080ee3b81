#pragma once

#include "combos/ColorBombCombo.h"

namespace Fondant::Game::Common {

// Clears every candy of the swapped candy's colour, specials included, without setting them off.
class ColorBombWithCandyCombo : public ColorBombCombo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
