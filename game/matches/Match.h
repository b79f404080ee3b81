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

// Matches found by one pass, kept from pass to pass: Clear keeps every match and its tile
// list, so a detector that writes into the list again allocates only when it finds more.
class MatchList {
public:
    // A match of `type` with no tiles at the end of the list.
    Match& Add(MatchType type) {
        if (count == matches.size()) {
            matches.emplace_back();
        }
        Match& match = matches[count++];
        match.type = type;
        match.tiles.clear();
        return match;
    }
    void Clear() { count = 0; }
    bool Empty() const { return count == 0; }
    size_t Size() const { return count; }
    const Match* begin() const { return matches.data(); }
    const Match* end() const { return matches.data() + count; }
    // The matches as a list of their own (the list is left empty).
    std::vector<Match> Take() {
        matches.resize(count);
        count = 0;
        return std::move(matches);
    }

private:
    std::vector<Match> matches;
    size_t count = 0;
};

}  // namespace Fondant::Game::Common
