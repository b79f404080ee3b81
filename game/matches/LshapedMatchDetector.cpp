#include "matches/LshapedMatchDetector.h"

#include "matches/Matches_local.h"

namespace Fondant::Game::Common {

namespace {

using MatchesLocal::ShapePattern;

// The anchor is the corner; rows grow downwards.
constexpr ShapePattern LPatterns[] = {
    // arms right and down
    {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, 2, {{3, 0}, {0, 3}}, {{1, 0}, {0, 1}}},
    // arms right and up
    {{{0, 0}, {1, 0}, {2, 0}, {0, -1}, {0, -2}}, 2, {{3, 0}, {0, -3}}, {{1, 0}, {0, -1}}},
    // arms left and down
    {{{0, 0}, {-1, 0}, {-2, 0}, {0, 1}, {0, 2}}, 2, {{-3, 0}, {0, 3}}, {{-1, 0}, {0, 1}}},
    // arms left and up
    {{{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {0, -2}}, 2, {{-3, 0}, {0, -3}}, {{-1, 0}, {0, -1}}},
};

}  // namespace

std::vector<Match> MatchesLocal::DetectLShapes(GameBoard& board, Reading reading) {
    MatchList found;
    DetectShapesInto(board, LPatterns, MatchType::LShaped, reading, found);
    return found.Take();
}

std::vector<Match> LshapedMatchDetector::DetectMatches(GameBoard& board) const {
    return MatchesLocal::DetectLShapes(board, MatchesLocal::Reading::BitSets);
}

void LshapedMatchDetector::DetectMatchesInto(GameBoard& board, MatchList& into) const {
    MatchesLocal::DetectShapesInto(board, LPatterns, MatchType::LShaped, MatchesLocal::Reading::BitSets,
                                   into);
}

}  // namespace Fondant::Game::Common
