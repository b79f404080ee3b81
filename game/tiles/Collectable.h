#pragma once

#include "common/Enumerations.h"
#include "tiles/Tile.h"

namespace Fondant::Game::Common {

// A cherry or watermelon; it leaves the board when it reaches the bottom row.
class Collectable : public Tile {
public:
    CollectableType type = CollectableType::Cherry;

    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
    void UpdateGameState(GameState& state) override;
};

}  // namespace Fondant::Game::Common
