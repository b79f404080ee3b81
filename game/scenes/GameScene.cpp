#include "scenes/GameScene.h"

#include <algorithm>
#include <exception>

#include "common/GameBoard.h"
#include "common/GameplayConstants.h"
#include "common/Goal.h"
#include "common/Level.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/MessagePopup.h"
#include "popups/Popup.h"
#include "ui/ComplimentText.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Scenes {

namespace {

Lumo::Routine AfterDelay(float seconds, std::function<void()> action) {
    co_await Lumo::WaitForSeconds{seconds};
    action();
}

}  // namespace

void GameScene::Start() {
    if (!sceneStarted) {
        StartScene();
    }
}

void GameScene::StartScene() {
    sceneStarted = true;
    if (!gameBoard) {
        return;
    }
    gameBoard->InitializeObjectPools();
    try {
        gameBoard->LoadLevel();
    } catch (const std::exception& error) {
        loadError = error.what();
        Lumo::Log::Error(std::string("The level cannot start: ") + loadError);
        if (errorText) {
            errorText->text = "This level cannot be played.\n" + loadError;
            errorText->GetObject()->SetActive(true);
        }
        return;
    }
    level = &gameBoard->level;
    OpenPopup(Popups::LevelGoalsPopup::Name, {}, true);
}

void GameScene::Update() {
    if (!gameStarted || gameFinished || HasOpenPopup() || !gameBoard) {
        return;
    }
    if (boosterMode) {
        // The booster bar is not built yet, so no button can be current; the board's booster
        // input is where it will go.
        gameBoard->HandleBoosterInput(currentBoosterButton);
        return;
    }
    gameBoard->HandleInput();
}

void GameScene::StartGame() {
    gameStarted = true;
    if (gameBoard) {
        gameBoard->StartGame();
    }
}

void GameScene::EndGame() {
    gameFinished = true;
    if (gameBoard) {
        gameBoard->EndGame();
    }
}

void GameScene::Continue() {
    gameFinished = false;
    if (gameBoard) {
        gameBoard->Continue();
    }
}

void GameScene::RestartGame() {
    gameStarted = false;
    gameFinished = false;
    resultText.clear();
    try {
        gameBoard->ResetLevelData();
    } catch (const std::exception& error) {
        loadError = error.what();
        Lumo::Log::Error(std::string("The level cannot start: ") + loadError);
        if (errorText) {
            errorText->text = "This level cannot be played.\n" + loadError;
            errorText->GetObject()->SetActive(true);
        }
        return;
    }
    level = &gameBoard->level;
    OpenPopup(Popups::LevelGoalsPopup::Name, {}, true);
}

// The smallest end-of-level check that lets a level be played through: the win and the
// out-of-moves-or-time outcome are shown by a message that offers the replay.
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
        if (!allComplete) {
            StartRoutine(AfterDelay(Common::GameplayConstants::EndGamePopupDelay, [this] { OpenLosePopup(); }));
            return;
        }
    } else if (!allComplete) {
        return;
    }
    EndGame();
    StartRoutine(AfterDelay(Common::GameplayConstants::EndGamePopupDelay, [this] { OpenWinPopup(); }));
}

void GameScene::OpenWinPopup() {
    resultText = "Level complete!";
    const int score = gameBoard ? gameBoard->gameState.score : 0;
    OpenPopup(Popups::MessagePopup::Name, [this, score](Lumo::Object* popup) {
        auto* message = popup->GetComponent<Popups::MessagePopup>();
        message->SetText(resultText, "Score " + std::to_string(score) + "\nTap to play again");
        message->onClosed = [this] { RestartGame(); };
    }, true);
}

void GameScene::OpenLosePopup() {
    const bool timed = level && level->limitType == Common::LimitType::Time;
    resultText = timed ? "Out of time" : "Out of moves";
    OpenPopup(Popups::MessagePopup::Name, [this](Lumo::Object* popup) {
        auto* message = popup->GetComponent<Popups::MessagePopup>();
        message->SetText(resultText, "Tap to try again");
        message->onClosed = [this] { RestartGame(); };
    }, true);
}

void GameScene::ShowComplimentText(UI::ComplimentType type) {
    if (gameFinished || !fxPool || !fxPool->complimentTextPool) {
        return;
    }
    Lumo::Object* text = fxPool->complimentTextPool->GetObject();
    if (canvasObject) {
        text->SetParent(canvasObject);
    }
    if (auto* compliment = text->GetComponent<UI::ComplimentText>()) {
        compliment->Show(type);
    }
}

void GameScene::EnableBoosterMode(UI::BuyBoosterButton* button) {
    boosterMode = true;
    currentBoosterButton = button;
    if (gameBoard) {
        gameBoard->OnBoosterModeEnabled();
    }
}

void GameScene::DisableBoosterMode() {
    boosterMode = false;
    if (gameBoard) {
        gameBoard->OnBoosterModeDisabled();
    }
}

Lumo::Object* GameScene::OpenPopup(const std::string& popupName, std::function<void(Lumo::Object*)> onOpened,
                                   bool darkenBackground) {
    lastPopupName = popupName;
    Lumo::Object* popup = Lumo::Prefabs::Instantiate(popupName, canvasObject);
    if (!popup) {
        return nullptr;
    }
    if (darkenBackground) {
        if (auto* backdrop = popup->GetComponent<Lumo::UI::Image>()) {
            backdrop->color = {0, 0, 0, 0.55f};
        }
    }
    if (auto* base = popup->GetComponent<Popups::Popup>()) {
        base->scene = this;
        if (auto* goals = dynamic_cast<Popups::LevelGoalsPopup*>(base); goals && level) {
            goals->SetGoals(level->id, level->goals);
            goals->onClosed = [this] { StartGame(); };
        }
    }
    openPopups.emplace_back(popup);
    if (onOpened) {
        onOpened(popup);
    }
    return popup;
}

void GameScene::OnPopupClosed(Lumo::Object* popup) {
    std::erase_if(openPopups, [popup](const Lumo::Weak<Lumo::Object>& open) {
        return !open || open.Get() == popup;
    });
}

bool GameScene::HasOpenPopup() const {
    return std::any_of(openPopups.begin(), openPopups.end(), [](const Lumo::Weak<Lumo::Object>& open) {
        return open && open->ActiveSelf() && !open->IsDestroyed();
    });
}

}  // namespace Fondant::Game::Scenes
