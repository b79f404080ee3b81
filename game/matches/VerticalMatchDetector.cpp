#include "matches/VerticalMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

std::vector<Match> VerticalMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectLines(board, false);
}

}  // namespace Fondant::Game::Common
