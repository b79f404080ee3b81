/*
 * Compares tiles by object address, not by colour or cell; a match with no tiles contains nothing
 * and overlaps nothing.
 */
#include "matches/Match.h"

#include <algorithm>

namespace Fondant::Game::Common {

bool Match::Contains(const Lumo::Object* tile) const {
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

bool Match::Overlaps(const Match& other) const {
    for (const Lumo::Object* tile : tiles) {
        if (other.Contains(tile)) {
            return true;
        }
    }
    return false;
}

}  // namespace Fondant::Game::Common
