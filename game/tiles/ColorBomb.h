#pragma once

#include "tiles/Tile.h"

namespace Fondant::Game::Common {

// Has no colour of its own; swapped with a candy it clears every candy of that colour.
class ColorBomb : public Tile {
public:
    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
    void UpdateGameState(GameState& state) override;
};

}  // namespace Fondant::Game::Common
