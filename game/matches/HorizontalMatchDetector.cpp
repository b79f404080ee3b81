#include "matches/HorizontalMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

std::vector<Match> HorizontalMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectLines(board, true);
}

}  // namespace Fondant::Game::Common
