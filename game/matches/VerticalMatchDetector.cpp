/*
 * Both entry points pass the board to the shared line detection with the same direction flag; one
 * returns a vector, the other writes into the caller's list.
 */
#include "matches/VerticalMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

std::vector<Match> VerticalMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectLines(board, false);
}

void VerticalMatchDetector::DetectMatchesInto(GameBoard& board, MatchList& into) const {
    MatchesLocal::DetectLinesInto(board, false, MatchesLocal::Reading::BitSets, into);
}

}  // namespace Fondant::Game::Common
