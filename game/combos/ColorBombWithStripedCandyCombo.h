#pragma once

#include "combos/ColorBombCombo.h"

namespace Fondant::Game::Common {

// Turns every candy of the striped candy's colour into a striped candy, then fires them all.
class ColorBombWithStripedCandyCombo : public ColorBombCombo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
