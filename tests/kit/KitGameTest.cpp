// The gameplay scene with the kit's screens around it: leaving a level, the way back to the
// map from the end-of-level screens, lives checked before playing again, and the start.
#include <gtest/gtest.h>

#include <string>

#include "KitFixture.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/BuyLivesPopup.h"
#include "popups/ExitLevelPopup.h"
#include "popups/InGameSettingsPopup.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/LosePopup.h"
#include "popups/WinPopup.h"
#include "scenes/BoardRig.h"
#include "scenes/GameScene.h"
#include "scenes/Launch.h"
#include "services/GameToast.h"
#include "tiles/Tile.h"

using namespace Fondant::Game;

// Each test plays a level through real taps up to the goals screen, then jumps to an ending by
// calling EndGame and OpenLosePopup or OpenWinPopup on the scene instead of playing moves. Start
// has to run first, because it fills both the scene pointer and the manager that Load sets. After
// that, taps drive the popups, and checks compare the scene's open popup, the stored lives and the
// active scene. Once a test has left for the map, the scene pointer is stale until Start fetches
// it again.
class KitGameTest : public KitFixture {
protected:
    // From the map into level `level`, with its goals popup tapped away.
    void Start(int level) {
        // Written before the map loads, so the map's components already start with this level as
        // the next one.
        PlayerProgress::SetInt("next_level", level);
        Load(Navigation::LevelMapSceneName);
        // Names are compared whole, so level 1 finds "Level1" and not "Level10". The frames
        // stepped inside Tap let the game scene load.
        Tap("LevelMapCanvas/Level" + std::to_string(level));
        ASSERT_EQ(Active(), Navigation::GameSceneName);
        scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->loadError.empty()) << scene->loadError;
        TapGoals();
        // A failed ASSERT inside TapGoals returns from that helper alone, so this check also stops
        // Start when the goals popup was missing.
        ASSERT_TRUE(scene->gameStarted);
    }
    // Any tap on the goals screen closes it and play starts.
    void TapGoals() {
        Lumo::Object* goals = Popup(Popups::LevelGoalsPopup::Name);
        ASSERT_NE(goals, nullptr);
        TapObject(goals);
    }
    // An empty string stands for no open popup, so a test can compare against "" without asking
    // the scene first.
    std::string ScenePopup() const { return scene->HasOpenPopup() ? scene->LastPopupName() : std::string(); }

    Scenes::GameScene* scene = nullptr;
};

TEST_F(KitGameTest, LeavingALevelCostsALifeAndReturnsToTheMap) {
    Start(1);
    // Read after entering the level, so the checks below measure just what leaving costs, whatever
    // the starting count.
    const int lives = Lives();
    Tap("GameCanvas/Pause");
    ASSERT_EQ(ScenePopup(), Popups::InGameSettingsPopup::Name);
    // The board takes no input while the pause menu is up.
    EXPECT_TRUE(scene->HasOpenPopup());
    TapInPopup(Popups::InGameSettingsPopup::Name, "Resume");
    EXPECT_EQ(ScenePopup(), "");
    EXPECT_EQ(Lives(), lives);

    // Leaving asks first.
    Tap("GameCanvas/Pause");
    // Two popups have a button named "Leave". This one just opens the confirmation, and the life
    // goes with the second.
    TapInPopup(Popups::InGameSettingsPopup::Name, "Leave");
    ASSERT_EQ(ScenePopup(), Popups::ExitLevelPopup::Name);
    EXPECT_EQ(Lives(), lives);
    TapInPopup(Popups::ExitLevelPopup::Name, "Leave");
    EXPECT_EQ(Lives(), lives - 1);
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
    EXPECT_EQ(Lumo::Object::Find("GameScene"), nullptr);
}

TEST_F(KitGameTest, TheBoardPoolsOutliveALevelAndComeBackWhole) {
    Start(1);
    const auto* kept = Lumo::Object::FindObjectOfType<Scenes::BoardPools>(true);
    ASSERT_NE(kept, nullptr);
    // Adds up the copies made by every pool, so an equal sum later means that no pool had to make
    // another.
    const auto copies = [] {
        size_t made = 0;
        for (const auto* pool : Lumo::Object::FindObjectsOfType<Fondant::Core::ObjectPool>(true)) {
            made += pool->CopiesMade();
        }
        return made;
    };
    const size_t before = copies();
    // Shows that tiles were out during play; without it the empty search on the map would prove
    // nothing.
    ASSERT_FALSE(Lumo::Object::FindObjectsOfType<Common::Tile>().empty());

    Tap("GameCanvas/Pause");
    TapInPopup(Popups::InGameSettingsPopup::Name, "Leave");
    TapInPopup(Popups::ExitLevelPopup::Name, "Leave");
    ASSERT_EQ(Active(), Navigation::LevelMapSceneName);
    // The pointer is compared by address and not followed, so the check holds even if the pools
    // had been destroyed.
    EXPECT_EQ(Lumo::Object::FindObjectOfType<Scenes::BoardPools>(true), kept);
    EXPECT_TRUE(Lumo::Object::FindObjectsOfType<Common::Tile>().empty()) << "no candy stays out on the map";
    EXPECT_TRUE(Lumo::Object::FindObjectsOfType<Fondant::Core::PooledObject>().empty());

    Start(2);
    EXPECT_EQ(Lumo::Object::FindObjectOfType<Scenes::BoardPools>(true), kept);
    EXPECT_EQ(copies(), before) << "the next level is laid out from the same copies";
    const Common::GameBoard& board = *scene->gameBoard;
    // One entry per cell: a board 9 wide and 8 high needs 72.
    EXPECT_EQ(board.tiles.size(), static_cast<size_t>(board.level.width * board.level.height));
}

TEST_F(KitGameTest, PauseDoesNothingOnceTheLevelHasEnded) {
    Start(1);
    // Set directly, without EndGame, so no end screen opens and the flag alone has to hold the
    // pause menu back.
    scene->gameFinished = true;
    Tap("GameCanvas/Pause");
    EXPECT_EQ(ScenePopup(), "");
}

TEST_F(KitGameTest, EscapeAndThePauseButtonOpenAndCloseThePauseMenu) {
    Start(1);
    Lumo::Input::QueueKey(Lumo::Key::Escape);
    host->Step();
    ASSERT_EQ(ScenePopup(), Popups::InGameSettingsPopup::Name);
    // The pause button stays above the menu and takes it away again.
    Tap("Pause Safe Area/Pause");
    EXPECT_EQ(ScenePopup(), "");
    // Naming PauseLayout as well proves that the button is under its layout container again, not
    // merely somewhere on the canvas.
    ASSERT_NE(At("GameCanvas/PauseLayout/Pause"), nullptr) << "the pause button is back in the HUD";

    Tap("GameCanvas/Pause");
    ASSERT_EQ(ScenePopup(), Popups::InGameSettingsPopup::Name);
    Lumo::Input::QueueKey(Lumo::Key::Escape);
    host->Step(2);
    EXPECT_EQ(ScenePopup(), "");
}

TEST_F(KitGameTest, TheClockOfATimedLevelStandsStillWhileThePauseMenuIsOpen) {
    Start(9);
    // The clock checks mean nothing on a level limited by moves, so the test stops here if level 9
    // is not timed.
    ASSERT_EQ(scene->level->limitType, Common::LimitType::Time);
    host->RunFor(2.2);
    const int before = scene->gameBoard->currentLimit;
    Tap("GameCanvas/Pause");
    ASSERT_EQ(ScenePopup(), Popups::InGameSettingsPopup::Name);
    host->RunFor(8);
    // At most the second that was running when the menu opened.
    EXPECT_GE(scene->gameBoard->currentLimit, before - 1);
    TapInPopup(Popups::InGameSettingsPopup::Name, "Resume");
    // Counted from the value before the menu: with 50 left then, the pause may leave 49, and after
    // these 3.1 seconds at most 48 may remain. A clock that stayed stopped would fail.
    host->RunFor(3.1);
    EXPECT_LE(scene->gameBoard->currentLimit, before - 2) << "the clock runs again after the menu";
}

TEST_F(KitGameTest, LosingTheLastLifeBlocksTheReplayAndOffersLives) {
    Start(1);
    // Set after Start, so the level is entered with the normal lives and the loss takes the count
    // from 1 to 0.
    SetLives(1);
    scene->EndGame();
    scene->OpenLosePopup();
    EXPECT_EQ(Lives(), 0);
    ASSERT_EQ(ScenePopup(), Popups::LosePopup::Name);
    TapInPopup(Popups::LosePopup::Name, "Replay");
    ASSERT_EQ(ScenePopup(), Popups::BuyLivesPopup::Name);
    // Still finished: the refused replay has not restarted the level behind the popup.
    EXPECT_TRUE(scene->gameFinished);
    // Closed without buying: back to the map.
    TapInPopup(Popups::BuyLivesPopup::Name, "Close");
    EXPECT_TRUE(host->RunUntil([] { return Active() == Navigation::LevelMapSceneName; }, 1));
}

TEST_F(KitGameTest, TooFewCoinsForLivesOpensTheShopThenTheLivesAgainThenTheMap) {
    Start(1);
    SetLives(1);
    // One coin short of the configured price, so the test follows the configuration. The manager
    // exists only after Start has loaded a scene.
    SetCoins(manager->gameConfig.livesRefillCost - 1);
    scene->EndGame();
    scene->OpenLosePopup();
    TapInPopup(Popups::LosePopup::Name, "Replay");
    TapInPopup(Popups::BuyLivesPopup::Name, "Refill");
    EXPECT_EQ(Lives(), 0);
    ASSERT_EQ(ScenePopup(), Popups::BuyCoinsPopup::Name);
    // Back from the shop without coins: the lives popup again, and closing it leaves the level.
    TapInPopup(Popups::BuyCoinsPopup::Name, "Close");
    ASSERT_EQ(ScenePopup(), Popups::BuyLivesPopup::Name);
    TapInPopup(Popups::BuyLivesPopup::Name, "Close");
    EXPECT_TRUE(host->RunUntil([] { return Active() == Navigation::LevelMapSceneName; }, 5));
}

TEST_F(KitGameTest, BuyingLivesAfterALossReplaysTheLevel) {
    Start(1);
    SetLives(1);
    // Exactly the price, the smallest balance that must still buy.
    SetCoins(manager->gameConfig.livesRefillCost);
    scene->EndGame();
    scene->OpenLosePopup();
    TapInPopup(Popups::LosePopup::Name, "Replay");
    TapInPopup(Popups::BuyLivesPopup::Name, "Refill");
    EXPECT_EQ(Lives(), manager->gameConfig.maxLives);
    // The replay begins when this popup closes, not when the lives are bought.
    TapInPopup(Popups::BuyLivesPopup::Name, "Close");
    host->Step(2);
    EXPECT_EQ(Active(), Navigation::GameSceneName);
    EXPECT_EQ(ScenePopup(), Popups::LevelGoalsPopup::Name);
    EXPECT_FALSE(scene->gameFinished);
}

TEST_F(KitGameTest, LoseScreenLeadsToTheMapAndReplaysWithLivesLeft) {
    Start(1);
    scene->EndGame();
    scene->OpenLosePopup();
    TapInPopup(Popups::LosePopup::Name, "Replay");
    EXPECT_EQ(ScenePopup(), Popups::LevelGoalsPopup::Name);

    // The replay stops at the goals screen again, which must be tapped away before the second
    // loss.
    TapGoals();
    scene->EndGame();
    scene->OpenLosePopup();
    TapInPopup(Popups::LosePopup::Name, "Map");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
}

TEST_F(KitGameTest, WinScreenGoesToTheNextLevelOrTheMap) {
    Start(1);
    scene->EndGame();
    scene->OpenWinPopup();
    ASSERT_EQ(ScenePopup(), Popups::WinPopup::Name);
    TapInPopup(Popups::WinPopup::Name, "Next");
    EXPECT_EQ(manager->lastSelectedLevel, 2);
    ASSERT_EQ(ScenePopup(), Popups::LevelGoalsPopup::Name);
    // The scene pointer is not fetched again: the next level is loaded into the same GameScene.
    EXPECT_EQ(scene->level->id, 2);

    TapGoals();
    scene->EndGame();
    scene->OpenWinPopup();
    TapInPopup(Popups::WinPopup::Name, "Map");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
}

TEST_F(KitGameTest, NextLevelWithNoLivesOffersLivesFirst) {
    Start(1);
    scene->EndGame();
    scene->OpenWinPopup();
    // Taken away with the win popup already open, so the lives must be checked when Next is
    // pressed.
    SetLives(0);
    SetCoins(manager->gameConfig.livesRefillCost);
    TapInPopup(Popups::WinPopup::Name, "Next");
    ASSERT_EQ(ScenePopup(), Popups::BuyLivesPopup::Name);
    TapInPopup(Popups::BuyLivesPopup::Name, "Refill");
    TapInPopup(Popups::BuyLivesPopup::Name, "Close");
    host->Step(2);
    ASSERT_EQ(ScenePopup(), Popups::LevelGoalsPopup::Name);
    // The choice of level 2 survives the detour through the lives popup.
    EXPECT_EQ(scene->level->id, 2);
}

TEST_F(KitFixture, TheNormalStartIsTheHomeSceneAndALevelNumberOpensThatLevel) {
    EXPECT_EQ(Scenes::RegisterScenes({}), Navigation::HomeSceneName);
    EXPECT_EQ(Scenes::RegisterScenes({.level = 3}), Navigation::GameSceneName);
    // Load passes no level number, so level 3 can come only from the registration just above,
    // which takes over from the earlier ones.
    Load(Navigation::GameSceneName);
    auto* scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->level, nullptr);
    EXPECT_EQ(scene->level->id, 3);
}
