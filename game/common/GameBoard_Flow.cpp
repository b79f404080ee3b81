// The limit, the countdown and the start and end of play as the board sees them.
#include <cstdio>
#include <string>

#include "common/GameBoard.h"
#include "scenes/GameScene.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

void GameBoard::StartGame() {
    if (level.limitType == LimitType::Time) {
        countdownRoutine = StartRoutine(StartCountdown());
    }
    suggestedMatchRoutine = StartRoutine(HighlightRandomMatchAsync());
}

void GameBoard::EndGame() {
    if (countdownRoutine) {
        StopRoutine(countdownRoutine);
        countdownRoutine = {};
    }
}

void GameBoard::Continue() {
    if (level.limitType == LimitType::Moves) {
        currentLimit = gameConfig.numExtraMoves;
        if (gameUi) {
            gameUi->SetLimit(currentLimit);
        }
    } else {
        currentLimit = gameConfig.numExtraTime;
        if (gameUi) {
            gameUi->SetLimit(currentLimit);
        }
        countdownRoutine = StartRoutine(StartCountdown());
    }
}

Lumo::Routine GameBoard::StartCountdown() {
    while (true) {
        if (currentLimit <= 0) {
            if (gameScene) {
                gameScene->CheckEndGame();
            }
            co_return;
        }
        currentLimit -= 1;
        UpdateLimitText();
        co_await Lumo::WaitForSeconds{1.0f};
    }
}

void GameBoard::UpdateLimitText() {
    if (!gameUi) {
        return;
    }
    if (level.limitType == LimitType::Time) {
        // Minutes and seconds only: the hours part of a long limit is not shown.
        const int seconds = currentLimit < 0 ? 0 : currentLimit;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
        gameUi->SetLimit(std::string(text));
    } else {
        gameUi->SetLimit(currentLimit);
    }
}

void GameBoard::AwardSpecialCandies() {
    StartRoutine(AwardSpecialCandiesAsync());
}

// Stand-in until the award of the moves left exists: the win is shown straight away.
Lumo::Routine GameBoard::AwardSpecialCandiesAsync() {
    if (gameScene) {
        gameScene->OpenWinPopup();
    }
    co_return;
}

}  // namespace Fondant::Game::Common
