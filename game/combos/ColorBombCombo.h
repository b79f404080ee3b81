#pragma once

#include "combos/Combo.h"

namespace Fondant::Game::Common {

// The part every colour bomb combo with a candy shares: the bomb goes off in the combo's centre.
class ColorBombCombo : public Combo {
public:
    void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) override;
};

}  // namespace Fondant::Game::Common
