#pragma once

#include "tiles/SpecialBlock.h"

namespace Fondant::Game::Common {

// Breaks next to a match.
class Marshmallow : public SpecialBlock {
public:
    Marshmallow() { type = SpecialBlockType::Marshmallow; }
};

}  // namespace Fondant::Game::Common
