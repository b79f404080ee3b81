// The end of a level as the scene runs it: the end-of-level check, the win, lose and
// out-of-moves-or-time screens with what they store, continuing, replaying, and booster mode.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "common/BoosterPurchase.h"
#include "common/GameBoard.h"
#include "common/AccountServices.h"
#include "common/GameplayConstants.h"
#include "common/Goal.h"
#include "common/Level.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "scenes/LevelResult.h"
#include "services/GameToast.h"
#include "services/PlayerProgress.h"
#include "ui/BoosterOverlay.h"
#include "ui/BuyBoosterButton.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Scenes {

namespace {

Lumo::Routine AfterDelay(float seconds, std::function<void()> action) {
    co_await Lumo::WaitForSeconds{seconds};
    action();
}

}  // namespace

void GameScene::CheckEndGame() {
    if (gameFinished || !gameBoard || !level) {
        return;
    }
    bool allComplete = true;
    for (const auto& goal : level->goals) {
        if (!goal->IsComplete(gameBoard->gameState)) {
            allComplete = false;
            break;
        }
    }
    if (gameBoard->currentLimit == 0) {
        EndGame();
        if (boosterMode) {
            DisableBoosterMode();
        }
        if (!allComplete) {
            StartRoutine(AfterDelay(Common::GameplayConstants::EndGamePopupDelay,
                                    [this] { OpenPopup(Popups::NoMovesOrTimePopup::Name, {}, true); }));
            return;
        }
    } else if (!allComplete) {
        return;
    }

    EndGame();
    if (boosterMode) {
        DisableBoosterMode();
    }
    SecureWin();
    const bool award = level->limitType == Common::LimitType::Moves && level->awardSpecialCandies &&
                       gameBoard->currentLimit >= 1;
    if (award) {
        gameBoard->AwardSpecialCandies();
    } else {
        StartRoutine(AfterDelay(Common::GameplayConstants::EndGamePopupDelay, [this] { OpenWinPopup(); }));
    }
}

bool GameScene::GoalsMet() const {
    if (!gameBoard || !level || !gameStarted) {
        return false;
    }
    for (const auto& goal : level->goals) {
        if (!goal->IsComplete(gameBoard->gameState)) {
            return false;
        }
    }
    return true;
}

void GameScene::SecureWin() {
    const int score = gameBoard->gameState.score;
    const bool first = !winSecured;
    if (first) {
        // Once only: a second unlock would find the next level open and clear the flag.
        winSecured = true;
        lifeSettled = true;
        const bool unlocked = LevelResult::UnlockNextLevel(level->id);
        if (Common::PuzzleMatchManager::instance) {
            Common::PuzzleMatchManager::instance->unlockedNextLevel = unlocked;
        }
    } else if (score <= securedScore) {
        return;
    }
    securedScore = score;
    LevelResult::RecordWin(level->id, LevelResult::Stars(*level, score), score);
    // The win itself goes to the cloud at once; the points the cascade adds go to the disk in
    // their frame and ride the next upload, which the win popup's flush asks for.
    Common::AccountServices::Flush(first);
}

void GameScene::LateUpdate() {
    // The cascade counts its clears as it plays, and goals once met stay met: from that frame the
    // level is won, whatever the animation still shows, so the win goes to disk now and follows
    // the score as the cascade and the award add to it. The popup comes when the board is still.
    if (!gameStarted || !gameBoard || !level || level->goals.empty()) {
        return;
    }
    if (winSecured || (!gameFinished && !lifeSettled && GoalsMet())) {
        SecureWin();
    }
}

bool GameScene::QuitGivesUpLevel() {
    if (lifeSettled) {
        return false;
    }
    // The winning move's cascade may still run: its goals are met, so it is won.
    if (!gameFinished && GoalsMet()) {
        SecureWin();
        return false;
    }
    return true;
}

void GameScene::EndWithNoMovesLeft() {
    if (gameFinished) {
        return;
    }
    EndGame();
    if (boosterMode) {
        DisableBoosterMode();
    }
    GameToast::Show(NoMovesLeftMessage);
    StartRoutine(AfterDelay(Common::GameplayConstants::EndGamePopupDelay, [this] { OpenLosePopup(); }));
}

void GameScene::OpenWinPopup() {
    resultText = _("Level complete!");
    if (!gameBoard || !level) {
        return;
    }
    const int score = gameBoard->gameState.score;
    const int stars = LevelResult::Stars(*level, score);
    // What the win earns is stored whether or not the screen can be shown.
    LevelResult::RecordWin(level->id, stars, score);
    Common::AccountServices::Flush(true);
    const int id = level->id;
    std::vector<Popups::GoalRow> goals;
    for (const auto& goal : level->goals) {
        goals.push_back({UI::GameUi::PictureOf(*goal), UI::GameUi::ResultText(*goal, gameBoard->gameState)});
    }
    OpenPopup(
        Popups::WinPopup::Name,
        [id, stars, score, goals](Lumo::Object* popup) {
            if (auto* win = popup->GetComponent<Popups::WinPopup>()) {
                if (stars < 3) {
                    win->SetStars(stars);
                }
                win->SetLevel(id);
                win->SetScore(score);
                win->SetGoals(goals);
            }
        },
        true);
}

void GameScene::OpenLosePopup() {
    resultText = level && level->limitType == Common::LimitType::Time ? _("Out of time") : _("Out of moves");
    Common::AccountServices::Flush(true);
    if (Common::PuzzleMatchManager::instance && Common::PuzzleMatchManager::instance->livesSystem) {
        Common::PuzzleMatchManager::instance->livesSystem->RemoveLife();
    }
    lifeSettled = true;
    const int id = level ? level->id : 0;
    const int score = gameBoard ? gameBoard->gameState.score : 0;
    std::vector<Popups::GoalRow> goals;
    std::vector<Popups::GoalRow> missing;
    if (level && gameBoard) {
        for (const auto& goal : level->goals) {
            const char* picture = UI::GameUi::PictureOf(*goal);
            goals.push_back({picture, UI::GameUi::ResultText(*goal, gameBoard->gameState)});
            if (std::string line = UI::GameUi::MissingText(*goal, gameBoard->gameState); !line.empty()) {
                missing.push_back({picture, std::move(line)});
            }
        }
    }
    OpenPopup(
        Popups::LosePopup::Name,
        [id, score, goals, missing](Lumo::Object* popup) {
            if (auto* lose = popup->GetComponent<Popups::LosePopup>()) {
                lose->SetLevel(id);
                lose->SetScore(score);
                // Where each goal stood, then what was missing in its place.
                lose->SetGoals(goals);
                lose->SetMissing(missing);
            }
        },
        true);
}

void GameScene::Continue() {
    gameFinished = false;
    if (gameBoard) {
        gameBoard->Continue();
    }
}

void GameScene::RestartGame() {
    // Whatever the ended level still had going (a popup about to open, tiles still falling)
    // must not reach the new one.
    StopAllRoutines();
    if (boosterMode) {
        boosterMode = false;
        if (gameBoard) {
            gameBoard->OnBoosterModeDisabled();
        }
    }
    Lumo::Tween::Cancel(static_cast<uint64_t>(ingameBoosterBgTweenId));
    UI::BoosterOverlay::SetOpacity(ingameBoosterPanel, ingameBoosterText, 0);
    UI::BoosterOverlay::SetTakesTouches(ingameBoosterPanel, false);

    gameStarted = false;
    gameFinished = false;
    lifeSettled = false;
    winSecured = false;
    securedScore = 0;
    resultText.clear();
    if (!gameBoard) {
        return;
    }
    gameBoard->EndGame();
    gameBoard->StopAllRoutines();
    gameBoard->countdownRoutine = {};
    gameBoard->suggestedMatchRoutine = {};
    for (Lumo::Object* tile : gameBoard->tiles) {
        if (tile) {
            Lumo::Tween::CancelFor(tile);
        }
    }
    gameBoard->inputLocked = false;
    gameBoard->currentlySwapping = false;
    gameBoard->drag = false;
    gameBoard->selectedTile = nullptr;
    try {
        gameBoard->ResetLevelData();
    } catch (const std::exception& error) {
        ShowLoadError(error.what());
        return;
    }
    level = &gameBoard->level;
    OpenPopup(Popups::LevelGoalsPopup::Name, {}, true);
}

void GameScene::EnableBoosterMode(UI::BuyBoosterButton* button) {
    boosterMode = true;
    currentBoosterButton = button;
    Lumo::UI::Image* panel = ingameBoosterPanel;
    Lumo::UI::Text* text = ingameBoosterText;
    ingameBoosterBgTweenId = static_cast<int64_t>(
        Lumo::Tween::Value(
            0, 1, UI::BoosterOverlay::FadeInSeconds,
            [panel, text](float alpha) { UI::BoosterOverlay::SetOpacity(panel, text, alpha); },
            Lumo::Ease::Linear, panel ? panel->GetObject() : nullptr)
            .OnComplete([panel] { UI::BoosterOverlay::SetTakesTouches(panel, true); })
            .Id());
    if (gameBoard) {
        gameBoard->OnBoosterModeEnabled();
    }
    if (ingameBoosterText && button) {
        ingameBoosterText->text = UI::BoosterOverlay::Instruction(button->boosterType);
    }
}

void GameScene::DisableBoosterMode() {
    boosterMode = false;
    Lumo::Tween::Cancel(static_cast<uint64_t>(ingameBoosterBgTweenId));
    Lumo::UI::Image* panel = ingameBoosterPanel;
    Lumo::UI::Text* text = ingameBoosterText;
    Lumo::Tween::Value(
        1, 0, UI::BoosterOverlay::FadeOutSeconds,
        [panel, text](float alpha) { UI::BoosterOverlay::SetOpacity(panel, text, alpha); },
        Lumo::Ease::Linear, panel ? panel->GetObject() : nullptr)
        .OnComplete([panel] { UI::BoosterOverlay::SetTakesTouches(panel, false); });
    if (gameBoard) {
        gameBoard->OnBoosterModeDisabled();
    }
}

void GameScene::HandleBoosterModeInput() {
    if (!gameBoard) {
        return;
    }
    if (currentBoosterButton && currentBoosterButton->boosterType == Common::BoosterType::Switch) {
        gameBoard->HandleSwitchBoosterInput(currentBoosterButton);
    } else {
        gameBoard->HandleBoosterInput(currentBoosterButton);
    }
}

}  // namespace Fondant::Game::Scenes
