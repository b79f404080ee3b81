#pragma once

#include "combos/ColorBombCombo.h"

namespace Fondant::Game::Common {

// Turns every candy of the wrapped candy's colour into a wrapped candy, then fires them all.
class ColorBombWithWrappedCandyCombo : public ColorBombCombo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
