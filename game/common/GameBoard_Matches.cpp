#include "common/GameBoard.h"

namespace Fondant::Game::Common {

void GameBoard::CreateMatchDetectors() {}

bool GameBoard::HasMatch(int /*x*/, int /*y*/) {
    return false;
}

bool GameBoard::HasHorizontalMatch(int /*x*/, int /*y*/) {
    return false;
}

bool GameBoard::HasVerticalMatch(int /*x*/, int /*y*/) {
    return false;
}

bool GameBoard::HandleMatches(bool /*isPlayerMatch*/) {
    return false;
}

}  // namespace Fondant::Game::Common
