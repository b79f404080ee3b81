#pragma once

#include "tiles/Candy.h"

namespace Fondant::Game::Common {

// Clears its row or column when it explodes.
class StripedCandy : public Candy {
public:
    StripeDirection direction = StripeDirection::Horizontal;
    std::vector<Lumo::Object*> cachedTiles;

    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
};

}  // namespace Fondant::Game::Common
