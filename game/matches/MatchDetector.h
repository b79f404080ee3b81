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
};

}  // namespace Fondant::Game::Common
