#pragma once

// The real gameplay scene (HUD, booster bar, overlay, popups, game manager) on the headless
// engine, playing a level built from rows of cell tokens instead of a level file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "common/BoosterPurchase.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/ui/Text.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"
#include "scenes/GameSceneBuilder.h"
#include "services/PlayerProgress.h"
#include "ui/BoosterBar.h"
#include "ui/BuyBoosterButton.h"
#include "ui/GameUi.h"

class FlowFixture : public BoardFixture {
protected:
    using BoosterType = Fondant::Game::Common::BoosterType;
    using Level = Fondant::Game::Common::Level;

    // Starts the scene on level 1, then lays out `level` in its place (goals popup still open).
    void Open(Level level) {
        Fondant::Game::Scenes::RegisterGamePopups();
        parts = Fondant::Game::Scenes::BuildGameScene(1);
        rig = parts.rig;
        board = rig.board;
        scene = parts.scene;
        Frames();
        ASSERT_TRUE(scene->loadError.empty()) << scene->loadError;
        manager = Fondant::Game::Common::PuzzleMatchManager::instance;
        ASSERT_NE(manager, nullptr);
        board->ResetLevelData(std::move(level));
        scene->level = &board->level;
        Lumo::Audio::ClearHistory();
    }
    void Open(const std::vector<std::string>& rows, const std::string& colors = "BGORY") {
        Open(BoardTesting::LevelFromRows(rows, colors));
    }

    // Taps the goals popup away: play starts.
    void Play() {
        auto* goals = Lumo::Object::FindObjectOfType<Fondant::Game::Popups::LevelGoalsPopup>();
        ASSERT_NE(goals, nullptr);
        goals->Close();
        Frames();
        ASSERT_TRUE(scene->gameStarted);
    }

    template <class T>
    static T* Find() {
        return Lumo::Object::FindObjectOfType<T>();
    }
    // The popup on screen now ("" when none).
    std::string OpenPopup() const { return scene->HasOpenPopup() ? scene->LastPopupName() : std::string(); }

    std::string Limit() const { return parts.gameUi->limitText->text; }

    Fondant::Game::UI::BuyBoosterButton* Button(BoosterType type) const {
        return board->boosterBar->ButtonAt(static_cast<int>(type));
    }
    static void SetStock(BoosterType type, int count) {
        PlayerProgress::SetInt(Fondant::Game::Common::BoosterPurchase::StockKey(type), count);
    }
    static int Stock(BoosterType type) {
        return PlayerProgress::GetInt(Fondant::Game::Common::BoosterPurchase::StockKey(type));
    }
    static void SetCoins(int coins) { PlayerProgress::SetInt("num_coins", coins); }
    static int Coins() { return PlayerProgress::GetInt("num_coins"); }
    static int Lives() { return PlayerProgress::GetInt("num_lives"); }

    // A press and release on one cell, one frame each.
    void Tap(int x, int y) {
        host->PointerDownAtWorld(Centre(x, y));
        Frames();
        host->PointerUpAtWorld(Centre(x, y));
        Frames();
    }

    Fondant::Game::Scenes::GameSceneParts parts;
    Fondant::Game::Scenes::GameScene* scene = nullptr;
    Fondant::Game::Common::PuzzleMatchManager* manager = nullptr;
};

// Five colours on a 5 x 5 board with no line and no possible swap.
// clang-format off
inline const std::vector<std::string> QuietBoard = {
    "B G O R Y",
    "G O R Y B",
    "O R Y B G",
    "R Y B G O",
    "Y B G O R",
};
// clang-format on
