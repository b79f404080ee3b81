/*
 * Runs a gameplay scene from loading the level to the end of play, and stands between the board
 * and the popups over it. Start leads to StartScene, which loads the level and opens the goals
 * popup; closing that popup calls StartGame, and only then does Update pass input to the board.
 * The flags gameStarted and gameFinished, together with the openPopups list, decide who gets
 * input: the board has it while a game is running and no popup is open. OpenPopup adds to that
 * list and OnPopupClosed removes from it.
 */
#include "scenes/GameScene.h"

#include <algorithm>
#include <exception>

#include "common/GameBoard.h"
#include "common/Level.h"
#include "common/LevelNews.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "core/FxPool.h"
#include "core/PlayerInput.h"
#include "core/ObjectPool.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefab.h"
#include "engine/Translation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/InGameSettingsPopup.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/Popup.h"
#include "popups/PopupWidgets.h"
#include "ui/ComplimentText.h"
#include "ui/GameHudLayout.h"
#include "ui/GameUi.h"
#include "ui/PopupKeys.h"

namespace Fondant::Game::Scenes {

void GameScene::Start() {
    if (auto* manager = Common::PuzzleMatchManager::instance; manager && manager->livesSystem) {
        // The callback captures this scene, while the lives system is reached through the manager;
        // OnDestroy clears it so that no call lands on a destroyed scene.
        manager->livesSystem->quitGivesUpLevel = [this] { return QuitGivesUpLevel(); };
    }
    // StartScene sets the flag itself, so a scene already started by a direct call does not load
    // its level twice.
    if (!sceneStarted) {
        StartScene();
    }
}

void GameScene::OnDestroy() {
    if (auto* manager = Common::PuzzleMatchManager::instance; manager && manager->livesSystem) {
        manager->livesSystem->quitGivesUpLevel = nullptr;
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
        // Returning here leaves `level` unset and the goals popup unopened, so its closing cannot
        // start a game on a board that failed to load.
        ShowLoadError(error.what());
        return;
    }
    // Points into the board's own level, not a copy. It must be set before the popup opens,
    // because OpenPopup fills in the goals only when `level` is known.
    level = &gameBoard->level;
    OpenPopup(Popups::LevelGoalsPopup::Name, {}, true);
}

// The level stays off the screen; the player reads why instead of seeing a broken board.
void GameScene::ShowLoadError(const std::string& problem) {
    loadError = problem;
    Lumo::Log::Error("The level cannot start: " + loadError);
    if (errorText) {
        errorText->text = _("This level cannot be played.") + std::string("\n") + loadError;
        errorText->GetObject()->SetActive(true);
    }
}

void GameScene::Update() {
    // Handled ahead of the checks below, so Back and Pause still work before play and over an open
    // popup. A menu opened here already stops the board's input in this same frame.
    if (Core::PlayerInput::Back() || Core::PlayerInput::Pause()) {
        OnEscape();
    }
    if (!gameStarted || gameFinished || HasOpenPopup() || !gameBoard) {
        return;
    }
    if (boosterMode) {
        HandleBoosterModeInput();
    } else {
        gameBoard->HandleInput();
    }
    // The pointer may have left booster mode this frame.
    gameBoard->HandleKeyboardInput(boosterMode ? currentBoosterButton : nullptr);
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

// Returns null when the popup cannot be made, with lastPopupName already changed. `onOpened` runs
// last, so the caller gets a popup that has its scene, goals and key handling in place.
Lumo::Object* GameScene::OpenPopup(const std::string& popupName, std::function<void(Lumo::Object*)> onOpened,
                                   bool darkenBackground) {
    lastPopupName = popupName;
    Lumo::Object* popup = Lumo::Prefabs::Instantiate(popupName, canvasObject);
    if (!popup) {
        return nullptr;
    }
    if (darkenBackground) {
        // Darkening needs an Image on the popup's root object; a popup without one opens
        // undarkened.
        if (auto* backdrop = popup->GetComponent<Lumo::UI::Image>()) {
            backdrop->color = {0, 0, 0, 0.55f};
        }
    }
    if (auto* base = popup->GetComponent<Popups::Popup>()) {
        base->scene = this;
        if (auto* goals = dynamic_cast<Popups::LevelGoalsPopup*>(base); goals && level) {
            goals->SetGoals(level->id, level->goals, Common::LevelNews::NewIn(*level));
            goals->onClosed = [this] { StartGame(); };
        }
    }
    Popups::PopupWidgets::KeepInSafeArea(*popup);
    openPopups.emplace_back(popup);
    if (auto* menu = popup->GetComponent<Popups::InGameSettingsPopup>(); menu && hudLayout && canvasObject) {
        hudLayout->OpenPauseMenu(menu, canvasObject->GetComponent<Lumo::UI::Canvas>());
    }
    popup->AddComponent<UI::PopupKeys>()->scene = this;
    if (onOpened) {
        onOpened(popup);
    }
    return popup;
}

void GameScene::OnPopupClosed(Lumo::Object* popup) {
    // Also drops entries whose popup no longer exists, so the list does not gather dead
    // references.
    std::erase_if(openPopups,
                  [popup](const Lumo::Weak<Lumo::Object>& open) { return !open || open.Get() == popup; });
}

// A popup that is still closing counts as open here, though TopmostPopup skips it: the board stays
// blocked until it is hidden or gone, but it is not told to close a second time.
bool GameScene::HasOpenPopup() const {
    return std::any_of(openPopups.begin(), openPopups.end(), [](const Lumo::Weak<Lumo::Object>& open) {
        return open && open->ActiveSelf() && !open->IsDestroyed();
    });
}

Popups::Popup* GameScene::TopmostPopup() const {
    // Walks from the newest popup back, so with settings opened over goals, settings is returned
    // first.
    for (auto it = openPopups.rbegin(); it != openPopups.rend(); ++it) {
        Lumo::Object* object = it->Get();
        if (!object || !object->ActiveSelf() || object->IsDestroyed()) {
            continue;
        }
        if (auto* popup = object->GetComponent<Popups::Popup>(); popup && !popup->IsClosing()) {
            return popup;
        }
    }
    return nullptr;
}

void GameScene::OnPauseButton() {
    // Only a level in play can be paused; an ended one has its own screens.
    if (!gameStarted || gameFinished) {
        return;
    }
    Lumo::Audio::PlaySound("Button");
    // The button works as a toggle: with a popup up it closes the top one, and only with none does
    // it open the menu.
    if (Popups::Popup* top = TopmostPopup()) {
        top->Close();
        return;
    }
    // Booster mode ends before the menu opens, so play resumes with normal board input.
    if (boosterMode) {
        DisableBoosterMode();
    }
    OpenPopup(Popups::InGameSettingsPopup::Name, {}, true);
}

void GameScene::OnApplicationPause(bool paused) {
    // Any open popup holds the clock already; the player finds the menu on return.
    if (!paused || !gameStarted || gameFinished || HasOpenPopup()) {
        return;
    }
    if (boosterMode) {
        DisableBoosterMode();
    }
    OpenPopup(Popups::InGameSettingsPopup::Name, {}, true);
}

void GameScene::OnEscape() {
    // Once the level has ended this test fails and OnPauseButton returns at once, so Escape does
    // nothing here.
    if (!gameStarted && !gameFinished) {
        // Before play, Escape closes the goals popup like a tap does.
        if (Popups::Popup* top = TopmostPopup()) {
            top->Close();
        }
        return;
    }
    OnPauseButton();
}

}  // namespace Fondant::Game::Scenes
