#pragma once

#include "boosters/Booster.h"

namespace Fondant::Game::Common {

// Takes one tile off the board, with everything that tile sets off.
class LollipopBooster : public Booster {
public:
    void Resolve(GameBoard& board, Lumo::Object* tile) override;
};

}  // namespace Fondant::Game::Common
