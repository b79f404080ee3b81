#include "matches/TshapedMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

namespace {

using MatchesLocal::ShapePattern;

// Rows grow downwards: dy = -1 is the cell above.
constexpr ShapePattern TPatterns[] = {
    // bar in the anchor's column, stem to the right
    {{{0, 0}, {1, 0}, {2, 0}, {0, -1}, {0, 1}}, 3, {{3, 0}, {0, -2}, {0, 2}}, {{1, 0}, {0, -1}, {0, 1}}},
    // bar two columns to the right, stem to the left
    {{{0, 0}, {1, 0}, {2, 0}, {2, -1}, {2, 1}}, 3, {{-1, 0}, {2, -2}, {2, 2}}, {{-1, 0}, {0, -1}, {0, 1}}},
    // bar in the anchor's row, stem up
    {{{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, -2}}, 3, {{-2, 0}, {2, 0}, {0, -3}}, {{-1, 0}, {1, 0}, {0, -1}}},
    // bar in the anchor's row, stem down
    {{{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, 2}}, 3, {{-2, 0}, {2, 0}, {0, 3}}, {{-1, 0}, {1, 0}, {0, 1}}},
};

}  // namespace

std::vector<Match> MatchesLocal::DetectTShapes(GameBoard& board, Reading reading) {
    MatchList found;
    DetectShapesInto(board, TPatterns, MatchType::TShaped, reading, found);
    return found.Take();
}

std::vector<Match> TshapedMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectTShapes(board, MatchesLocal::Reading::BitSets);
}

void TshapedMatchDetector::DetectMatchesInto(GameBoard& board, MatchList& into) const {
    MatchesLocal::DetectShapesInto(board, TPatterns, MatchType::TShaped, MatchesLocal::Reading::BitSets,
                                   into);
}

}  // namespace Fondant::Game::Common
