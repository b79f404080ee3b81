// Booster mode as the board sees it. The booster bar, its buttons and the booster actions are
// not built yet, so their input does nothing; entering the mode already ends the hint.
#include "common/GameBoard.h"

namespace Fondant::Game::Common {

void GameBoard::OnBoosterModeEnabled() {
    if (suggestedMatchRoutine) {
        StopRoutine(suggestedMatchRoutine);
    }
    ClearSuggestedMatch();
}

void GameBoard::OnBoosterModeDisabled() {}

void GameBoard::HandleBoosterInput(UI::BuyBoosterButton* /*button*/) {}

void GameBoard::HandleSwitchBoosterInput(UI::BuyBoosterButton* /*button*/) {}

void GameBoard::ConsumeBooster(UI::BuyBoosterButton* /*button*/) {}

}  // namespace Fondant::Game::Common
