#pragma once

#include "boosters/Booster.h"

namespace Fondant::Game::Common {

// Explodes a tile and puts a colour bomb in its cell.
class ColorBombBooster : public Booster {
public:
    void Resolve(GameBoard& board, Lumo::Object* tile) override;
};

}  // namespace Fondant::Game::Common
