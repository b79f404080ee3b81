// The limit, the countdown, the start and end of play as the board sees them, and the award
// that turns the moves left on a won level into special candies.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "common/GameBoard.h"
#include "common/GameplayConstants.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "popups/SpecialCandiesAwardPopup.h"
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
    // No hint, and no reshuffle, over the end screens.
    StopHint();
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
    if (!suggestedMatchRoutine && IsSettled()) {
        suggestedMatchRoutine = StartRoutine(HighlightRandomMatchAsync());
    }
}

Lumo::Routine GameBoard::StartCountdown() {
    while (true) {
        if (currentLimit <= 0) {
            // A cascade still running may yet complete the goals; its last pass runs the
            // check itself, and this one waits for the settled board.
            if (!IsSettled()) {
                co_await Lumo::WaitUntil{SettledBoard()};
            }
            if (gameScene) {
                gameScene->CheckEndGame();
            }
            co_return;
        }
        currentLimit -= 1;
        UpdateLimitText();
        co_await Lumo::WaitForSeconds{1.0f};
        // The clock stands still while the player is in a menu or the shop.
        if (gameScene && gameScene->HoldsCountdown()) {
            std::function<bool()> resumed = [this] { return !gameScene || !gameScene->HoldsCountdown(); };
            co_await Lumo::WaitUntil{std::move(resumed)};
        }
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

Lumo::Routine GameBoard::AwardSpecialCandiesAsync() {
    currentlyAwarding = true;
    co_await Lumo::WaitForSeconds{1.0f};
    if (gameScene) {
        gameScene->OpenPopup(Popups::SpecialCandiesAwardPopup::Name, {}, true);
    }
    co_await Lumo::WaitForSeconds{1.5f};

    const int cells = level.width * level.height;
    while (currentLimit > 0) {
        // The random search needs a plain candy to land on; without one the rest of the
        // moves turn into nothing and the explosions follow.
        const bool anyCandy =
            std::any_of(tiles.begin(), tiles.end(), [](const Lumo::Object* t) { return IsNormalCandy(t); });
        if (!anyCandy) {
            break;
        }
        int index = 0;
        do {
            index = Lumo::Random::Range(0, cells);
        } while (!IsNormalCandy(tiles[static_cast<size_t>(index)]));
        const int x = index % level.width;
        const int y = index / level.width;
        Lumo::Object* candy = tiles[static_cast<size_t>(index)];
        tiles[static_cast<size_t>(index)] = nullptr;
        ReturnToPool(candy);
        if (level.awardedSpecialCandyType == AwardedSpecialCandyType::Wrapped) {
            CreateWrappedTile(x, y, GetRandomCandyColor());
        } else if (Lumo::Random::Range(0, 2) == 1) {
            CreateVerticalStripedTile(x, y, GetRandomCandyColor());
        } else {
            CreateHorizontalStripedTile(x, y, GetRandomCandyColor());
        }
        Lumo::Audio::PlaySound("BoosterAward");
        currentLimit -= 1;
        UpdateLimitText();
        co_await Lumo::WaitForSeconds{GameplayConstants::TimeBetweenRewardedCandiesCreation};
    }

    while (true) {
        Lumo::Object* special = nullptr;
        for (Lumo::Object* tile : tiles) {
            if (IsSpecialCandy(tile)) {
                special = tile;
                break;
            }
        }
        if (!special) {
            break;
        }
        ExplodeTile(special, false);
        ApplyGravity();
        co_await Lumo::WaitForSeconds{GameplayConstants::TimeBetweenRewardedCandiesExplosion};
    }
    if (gameScene) {
        gameScene->OpenWinPopup();
    }
}

}  // namespace Fondant::Game::Common
