#pragma once

#include <vector>

#include "boosters/Booster.h"

namespace Fondant::Game::Common {

// Clears the 3 x 3 block around a tile; tiles that cannot be destroyed stay where they are.
class BombBooster : public Booster {
public:
    void Resolve(GameBoard& board, Lumo::Object* tile) override;

    // The tiles of the block, top row first, left to right; cells outside the board or
    // without a tile are left out.
    static std::vector<Lumo::Object*> BlockAround(const GameBoard& board, Lumo::Object* tile);
};

}  // namespace Fondant::Game::Common
