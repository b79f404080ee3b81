#pragma once

#include <memory>

#include "combos/Combo.h"

namespace Fondant::Game::Common {

// Decides whether swapping two tiles is a special-candy combo. Holds no state.
class ComboDetector {
public:
    // tileA is the tile under the pointer, tileB the selected one. Null when the pair is no combo.
    std::unique_ptr<Combo> GetCombo(Tile* tileA, Tile* tileB) const;
};

}  // namespace Fondant::Game::Common
