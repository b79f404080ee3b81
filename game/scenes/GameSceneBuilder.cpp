#include "scenes/GameSceneBuilder.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <utility>

#include "common/GameBoard.h"
#include "common/Level.h"
#include "common/PlayTestLevel.h"
#include "common/PuzzleMatchManager.h"
#include "core/SafeAreaLayout.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyBoostersPopup.h"
#include "popups/InGameSettingsPopup.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"
#include "popups/RegenLevelPopup.h"
#include "popups/SpecialCandiesAwardPopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "scenes/KitCounters.h"
#include "scenes/KitSpriteNames.h"
#include "ui/BoosterBar.h"
#include "ui/BoosterOverlay.h"
#include "ui/GameHudLayout.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Scenes {

namespace {
constexpr float PauseSize = 140;
}

void RegisterGamePopups() {
    Lumo::Prefabs::Register(Popups::InGameSettingsPopup::Name, &Popups::InGameSettingsPopup::Build);
    Lumo::Prefabs::Register(Popups::LevelGoalsPopup::Name, &Popups::LevelGoalsPopup::Build);
    Lumo::Prefabs::Register(Popups::WinPopup::Name, &Popups::WinPopup::Build);
    Lumo::Prefabs::Register(Popups::LosePopup::Name, &Popups::LosePopup::Build);
    Lumo::Prefabs::Register(Popups::NoMovesOrTimePopup::Name, &Popups::NoMovesOrTimePopup::Build);
    Lumo::Prefabs::Register(Popups::SpecialCandiesAwardPopup::Name, &Popups::SpecialCandiesAwardPopup::Build);
    Lumo::Prefabs::Register(Popups::RegenLevelPopup::Name, &Popups::RegenLevelPopup::Build);
    Lumo::Prefabs::Register(Popups::BuyBoostersPopup::Name, &Popups::BuyBoostersPopup::Build);
}

namespace {

// The cells of the board about to be played, so that a board larger than 9 x 9 gets pools of
// its size and its setup makes no object either. Read once per level file: the bot opens the
// same level for every run. A level that does not load gets the usual pools; the scene names
// its problem.
int PoolCellsFor(int levelNumber) {
    constexpr int Usual = 81;
    if (const auto test = Common::PlayTestLevel::Get()) {
        return std::max(Usual, test->width * test->height);
    }
    static std::map<std::pair<std::string, int>, int> known;
    const auto key = std::make_pair(Lumo::Paths::ResourcesPath().string(), levelNumber);
    if (const auto it = known.find(key); it != known.end()) {
        return it->second;
    }
    int cells = Usual;
    try {
        const Core::ObjectSerializer serializer;
        const auto level =
            Core::FileUtils::LoadJsonFile<Common::Level>(serializer, "Levels/" + std::to_string(levelNumber));
        cells = std::max(Usual, level.width * level.height);
    } catch (const std::exception&) {
    }
    known[key] = cells;
    return cells;
}

}  // namespace

GameSceneParts BuildGameScene(int levelNumber) {
    GameSceneParts parts;
    std::string managerError;
    try {
        Common::PuzzleMatchManager::EnsureExists()->lastSelectedLevel = levelNumber;
    } catch (const std::exception& error) {
        managerError = error.what();
    }

    parts.rig = BuildBoardRig(PoolCellsFor(levelNumber));

    Lumo::UI::Canvas* canvas = Lumo::UI::Controls::CreateCanvas("GameCanvas", 0, {1080, 1920});
    // The whole design height always fits; a wider screen gives the board more room beside it.
    if (auto* scaler = canvas->GetComponent<Lumo::UI::CanvasScaler>()) {
        scaler->screenMatchMode = Lumo::UI::ScreenMatchMode::Expand;
    }
    parts.canvas = canvas->GetObject();

    // Behind the footer down to the physical bottom edge, under a phone's bar too.
    Lumo::UI::Image* footerBack = Lumo::UI::Controls::CreateImage(
        "FooterBackground", parts.canvas, KitSpriteNames::Panel, {0.85f, 0.75f, 0.95f, 1});
    footerBack->raycastTarget = false;
    Lumo::UI::RectTransform* footerBackRect = footerBack->GetRectTransform();
    footerBackRect->anchorMin = {0, 0};
    footerBackRect->anchorMax = {1, 0};
    footerBackRect->pivot = {0.5f, 0};
    footerBackRect->sizeDelta = {0, UI::BoosterBar::Height};

    // Everything else of the HUD stands inside the safe area.
    Lumo::UI::RectTransform* hudRoot = Lumo::UI::Controls::CreateRect("SafeArea", parts.canvas);
    hudRoot->StretchToParent();
    hudRoot->GetObject()->AddComponent<Core::SafeAreaLayout>();
    Lumo::Object* hud = hudRoot->GetObject();

    // The board fills what the HUD leaves free.
    Lumo::UI::RectTransform* viewport = Lumo::UI::Controls::CreateRect("BoardViewport", hud);
    viewport->StretchToParent(30, UI::BoosterBar::Height + 20, 30, 400);
    parts.gameUi = UI::GameUi::Build(hud);
    KitCounters::AddTo(parts.gameUi->coinsCounter);

    Lumo::UI::Text* errorText = Lumo::UI::Controls::CreateText("LoadError", hud, "", 40);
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

    // The booster bar under the board, and the overlay that dims the header in booster mode;
    // its instruction stands in the strip under the header.
    UI::BoosterBar* boosterBar = UI::BoosterBar::Build(hud, scene);
    const UI::BoosterOverlay::Parts overlay = UI::BoosterOverlay::Build(parts.gameUi->GetObject());
    overlay.panel->GetRectTransform()->StretchToParent();
    scene->ingameBoosterPanel = overlay.panel;
    scene->ingameBoosterText = overlay.text;
    Lumo::UI::RectTransform* hint = overlay.text->GetRectTransform();
    overlay.text->GetObject()->SetParent(hud);
    hint->anchorMin = {0.5f, 1};
    hint->anchorMax = {0.5f, 1};
    hint->pivot = {0.5f, 1};
    hint->sizeDelta = {UI::GameUi::Width - 2 * UI::GameHudLayout::SidePadding, 120};

    // The pause button at the footer's left end, in a container the pause menu borrows.
    Lumo::UI::RectTransform* pauseLayout = Lumo::UI::Controls::CreateRect("PauseLayout", hud);
    pauseLayout->anchorMin = {0.5f, 0};
    pauseLayout->anchorMax = {0.5f, 0};
    pauseLayout->pivot = {0.5f, 0};
    pauseLayout->sizeDelta = {0, 0};
    Lumo::UI::Button* pause =
        Lumo::UI::Controls::CreateButton("Pause", pauseLayout->GetObject(), "", KitSpriteNames::Pause);
    Lumo::UI::RectTransform* pauseRect = pause->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    pauseRect->anchorMin = {0.5f, 0.5f};
    pauseRect->anchorMax = {0.5f, 0.5f};
    pauseRect->pivot = {0, 0};
    pauseRect->sizeDelta = {PauseSize, PauseSize};
    pauseRect->anchoredPosition = {-UI::BoosterBar::Width / 2 + (UI::BoosterBar::PauseRoom - PauseSize) / 2,
                                   (UI::BoosterBar::Height - PauseSize) / 2};
    pause->onClick.AddListener([scene] { scene->OnPauseButton(); });

    auto* layout = hud->AddComponent<UI::GameHudLayout>();
    layout->header = parts.gameUi->GetComponent<Lumo::UI::RectTransform>();
    layout->footer = boosterBar->GetComponent<Lumo::UI::RectTransform>();
    layout->pauseLayout = pauseLayout;
    layout->footerBackground = footerBackRect;
    layout->boardViewport = viewport;
    layout->boosterHint = hint;
    layout->boardCamera = parts.rig.camera;
    layout->Bind();
    scene->hudLayout = layout;
    parts.hudLayout = layout;

    Common::GameBoard* board = parts.rig.board;
    board->gameScene = scene;
    board->gameUi = parts.gameUi;
    board->boosterBar = boosterBar;
    board->boardViewport = viewport;
    // The goal ticks, and the win's stars one step higher each.
    for (const char* sound : {"Star", "Star1", "Star2", "Star3"}) {
        board->gameSounds.emplace_back(sound);
    }

    if (!managerError.empty()) {
        // Without the game manager there is no configuration and no level to select; the
        // controller then reports the level as missing. Say why first.
        Lumo::Log::Error("The game configuration cannot be loaded: " + managerError);
    }
    return parts;
}

}  // namespace Fondant::Game::Scenes
