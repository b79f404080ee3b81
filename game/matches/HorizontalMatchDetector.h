#pragma once

#include "matches/MatchDetector.h"

namespace Fondant::Game::Common {

// Straight runs of three or more same-coloured candies along each row, top row first.
class HorizontalMatchDetector : public MatchDetector {
public:
    std::vector<Match> DetectMatches(GameBoard& board) const override;
    void DetectMatchesInto(GameBoard& board, MatchList& into) const override;
};

}  // namespace Fondant::Game::Common
