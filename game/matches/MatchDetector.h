#pragma once

#include <vector>

#include "matches/Match.h"

namespace Fondant::Game::Common {

class GameBoard;

// Finds one kind of match on the board. Detectors hold no state between calls.
class MatchDetector {
public:
    MatchDetector() = default;
    MatchDetector(const MatchDetector&) = delete;
    MatchDetector& operator=(const MatchDetector&) = delete;
    virtual ~MatchDetector() = default;

    virtual std::vector<Match> DetectMatches(GameBoard& board) const = 0;
    // The same matches, in the same order, written over `into` (the board's match pass keeps
    // its lists from one pass to the next).
    virtual void DetectMatchesInto(GameBoard& board, MatchList& into) const {
        into.Clear();
        for (Match& match : DetectMatches(board)) {
            into.Add(match.type).tiles = std::move(match.tiles);
        }
    }
};

}  // namespace Fondant::Game::Common
