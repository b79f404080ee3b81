#pragma once

#include "common/Enumerations.h"
#include "tiles/Tile.h"

namespace Fondant::Game::Common {

// A candy of one colour; striped and wrapped candies are candies too.
class Candy : public Tile {
public:
    CandyColor color = CandyColor::Blue;

    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
    void UpdateGameState(GameState& state) override;
};

}  // namespace Fondant::Game::Common
