#pragma once

#include "combos/ColorBombCombo.h"

namespace Fondant::Game::Common {

// Clears every candy and colour bomb on the board; blocks and collectables stay.
class TwoColorBombCombo : public ColorBombCombo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
