#include "scenes/GameSceneBuilder.h"

#include <exception>
#include <string>

#include "common/GameBoard.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyBoostersPopup.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"
#include "popups/RegenLevelPopup.h"
#include "popups/SpecialCandiesAwardPopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "ui/BoosterBar.h"
#include "ui/BoosterOverlay.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Scenes {

void RegisterGamePopups() {
    Lumo::Prefabs::Register(Popups::LevelGoalsPopup::Name, &Popups::LevelGoalsPopup::Build);
    Lumo::Prefabs::Register(Popups::WinPopup::Name, &Popups::WinPopup::Build);
    Lumo::Prefabs::Register(Popups::LosePopup::Name, &Popups::LosePopup::Build);
    Lumo::Prefabs::Register(Popups::NoMovesOrTimePopup::Name, &Popups::NoMovesOrTimePopup::Build);
    Lumo::Prefabs::Register(Popups::SpecialCandiesAwardPopup::Name, &Popups::SpecialCandiesAwardPopup::Build);
    Lumo::Prefabs::Register(Popups::RegenLevelPopup::Name, &Popups::RegenLevelPopup::Build);
    Lumo::Prefabs::Register(Popups::BuyBoostersPopup::Name, &Popups::BuyBoostersPopup::Build);
}

GameSceneParts BuildGameScene(int levelNumber) {
    GameSceneParts parts;
    std::string managerError;
    try {
        Common::PuzzleMatchManager::EnsureExists()->lastSelectedLevel = levelNumber;
    } catch (const std::exception& error) {
        managerError = error.what();
    }

    parts.rig = BuildBoardRig();

    Lumo::UI::Canvas* canvas = Lumo::UI::Controls::CreateCanvas("GameCanvas", 0, {1080, 1920});
    parts.canvas = canvas->GetObject();
    parts.gameUi = UI::GameUi::Build(parts.canvas);

    // The board fills what the HUD leaves free.
    Lumo::UI::RectTransform* viewport = Lumo::UI::Controls::CreateRect("BoardViewport", parts.canvas);
    viewport->StretchToParent(30, UI::BoosterBar::Height + 20, 30, 400);

    Lumo::UI::Text* errorText = Lumo::UI::Controls::CreateText("LoadError", parts.canvas, "", 40);
    errorText->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    errorText->color = {1, 0.85f, 0.8f, 1};
    errorText->GetRectTransform()->StretchToParent(60, 200, 60, 420);
    errorText->GetObject()->SetActive(false);

    Lumo::Object* controller = Lumo::Object::Create("GameScene");
    GameScene* scene = controller->AddComponent<GameScene>();
    scene->gameBoard = parts.rig.board;
    scene->gameUi = parts.gameUi;
    scene->fxPool = parts.rig.fxPool;
    scene->canvasObject = parts.canvas;
    scene->errorText = errorText;
    parts.scene = scene;

    // The booster bar under the board, and the overlay that dims the HUD in booster mode.
    UI::BoosterBar* boosterBar = UI::BoosterBar::Build(parts.canvas, scene);
    const UI::BoosterOverlay::Parts overlay = UI::BoosterOverlay::Build(parts.canvas);
    scene->ingameBoosterPanel = overlay.panel;
    scene->ingameBoosterText = overlay.text;

    Common::GameBoard* board = parts.rig.board;
    board->gameScene = scene;
    board->gameUi = parts.gameUi;
    board->boosterBar = boosterBar;
    board->boardViewport = viewport;
    board->gameSounds.push_back("Star");

    if (!managerError.empty()) {
        // Without the game manager there is no configuration and no level to select; the
        // controller then reports the level as missing. Say why first.
        Lumo::Log::Error("The game configuration cannot be loaded: " + managerError);
    }
    return parts;
}

}  // namespace Fondant::Game::Scenes
