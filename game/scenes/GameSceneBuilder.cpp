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
#include "popups/LevelGoalsPopup.h"
#include "popups/MessagePopup.h"
#include "scenes/GameScene.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Scenes {

void RegisterGamePopups() {
    Lumo::Prefabs::Register(Popups::LevelGoalsPopup::Name, &Popups::LevelGoalsPopup::Build);
    Lumo::Prefabs::Register(Popups::MessagePopup::Name, &Popups::MessagePopup::Build);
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
    viewport->StretchToParent(30, 40, 30, 400);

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

    Common::GameBoard* board = parts.rig.board;
    board->gameScene = scene;
    board->gameUi = parts.gameUi;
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
