#pragma once

#include <vector>

#include "engine/Object.h"
#include "tiles/Tile.h"

namespace Fondant::Core {
class FxPool;
}

namespace Fondant::Game::Common {

class GameBoard;

// What happens when the player swaps two special candies (or a colour bomb with any candy).
// tileA is the tile dragged onto, tileB the dragged tile; when Resolve runs, tileB stands in
// the cell it was dragged onto, and that cell is the centre of the combo.
class Combo {
public:
    Combo() = default;
    Combo(const Combo&) = delete;
    Combo& operator=(const Combo&) = delete;
    virtual ~Combo() = default;

    // Held across the swap animation, so they must not dangle if the scene goes first.
    Lumo::Weak<Tile> tileA;
    Lumo::Weak<Tile> tileB;

    // tiles is the board's own cell list.
    virtual void Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool& fxPool) = 0;
};

}  // namespace Fondant::Game::Common
