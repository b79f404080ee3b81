#pragma once

#include "tiles/SpecialBlock.h"

namespace Fondant::Game::Common {

// Spreads to a neighbouring cell after a move that destroyed none.
class Chocolate : public SpecialBlock {
public:
    Chocolate() { type = SpecialBlockType::Chocolate; }
};

}  // namespace Fondant::Game::Common
