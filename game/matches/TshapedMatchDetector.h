#pragma once

#include "matches/MatchDetector.h"

namespace Fondant::Game::Common {

// T shapes of five or more candies: a bar of three with a stem of two from its middle.
class TshapedMatchDetector : public MatchDetector {
public:
    std::vector<Match> DetectMatches(GameBoard& board) const override;
    void DetectMatchesInto(GameBoard& board, MatchList& into) const override;
};

}  // namespace Fondant::Game::Common
