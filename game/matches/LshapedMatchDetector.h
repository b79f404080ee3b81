#pragma once

#include "matches/MatchDetector.h"

namespace Fondant::Game::Common {

// L shapes of five or more candies: two arms of three sharing their corner cell.
class LshapedMatchDetector : public MatchDetector {
public:
    std::vector<Match> DetectMatches(GameBoard& board) const override;
    void DetectMatchesInto(GameBoard& board, MatchList& into) const override;
};

}  // namespace Fondant::Game::Common
