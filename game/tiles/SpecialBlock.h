#pragma once

#include "common/Enumerations.h"
#include "tiles/Tile.h"

namespace Fondant::Game::Common {

// A blocker in a cell: marshmallow, chocolate or unbreakable.
class SpecialBlock : public Tile {
public:
    SpecialBlockType type = SpecialBlockType::Marshmallow;

    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
    void UpdateGameState(GameState& state) override;
};

}  // namespace Fondant::Game::Common
