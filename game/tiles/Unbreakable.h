#pragma once

#include "tiles/SpecialBlock.h"

namespace Fondant::Game::Common {

// Stays put; only specials and boosters remove it.
class Unbreakable : public SpecialBlock {
public:
    Unbreakable() { type = SpecialBlockType::Unbreakable; }
};

}  // namespace Fondant::Game::Common
