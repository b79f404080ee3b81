#pragma once

#include <vector>

#include "common/Enumerations.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Common {

// A group of same-coloured candies found on the board, in the order the detector met them.
class Match {
public:
    MatchType type = MatchType::Horizontal;
    std::vector<Lumo::Object*> tiles;

    void AddTile(Lumo::Object* tile) { tiles.push_back(tile); }
    bool Contains(const Lumo::Object* tile) const;
    // True when some tile object belongs to both matches.
    bool Overlaps(const Match& other) const;
};

}  // namespace Fondant::Game::Common
