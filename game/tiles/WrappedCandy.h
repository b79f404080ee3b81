#pragma once

#include "tiles/Candy.h"

namespace Fondant::Game::Common {

// Clears the 3 x 3 area around it when it explodes.
class WrappedCandy : public Candy {
public:
    void ExplodeInto(std::vector<Lumo::Object*>& reached) override;
    void ShowExplosionFx(Core::FxPool& pool) override;
};

}  // namespace Fondant::Game::Common
