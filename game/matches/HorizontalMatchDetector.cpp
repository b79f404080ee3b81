/*
 * Hands both calls to the shared line search with alongRows true, reading bit sets where the board
 * fits them.
 */
#include "matches/HorizontalMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

std::vector<Match> HorizontalMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectLines(board, true);
}

void HorizontalMatchDetector::DetectMatchesInto(GameBoard& board, MatchList& into) const {
    MatchesLocal::DetectLinesInto(board, true, MatchesLocal::Reading::BitSets, into);
}

}  // namespace Fondant::Game::Common
