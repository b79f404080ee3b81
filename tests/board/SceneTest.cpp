// The gameplay scene as the game opens it: goals popup, input hand-off, HUD, load errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BoardFixture.h"
#include "common/BoardEffects.h"
#include "common/Goal.h"
#include "common/PuzzleMatchManager.h"
#include "core/ObjectPool.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/LevelGoalsPopup.h"
#include "scenes/GameScene.h"
#include "scenes/Launch.h"
#include "ui/ComplimentText.h"
#include "ui/GameUi.h"

using namespace Fondant::Game;
using namespace Fondant::Game::Common;

// Each test gets its own headless engine, data directory, fixed portrait screen and seeded random
// generator. Open loads one level and fills scene and board; Centre and DragAPossibleSwap read
// board, so Open has to run before them.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keep two test processes that run at the same time out of each
        // other's directory.
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("fondant-scene-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        // Remembered because the invalid-file test points the asset path elsewhere; TearDown puts
        // this one back for the next test in the process.
        assets = Lumo::Paths::AssetsPath();
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
        Lumo::Screen::SetSize(1080, 1920);
        Lumo::Random::Seed(99);
    }
    void TearDown() override {
        // The engine was built on dataDir, so it is destroyed before that directory is deleted.
        host.reset();
        Lumo::Paths::SetAssetsPath(assets);
        std::filesystem::remove_all(dataDir);
        Lumo::SceneManager::ClearRegistry();
    }

    // Registers the scenes for the level, loads the gameplay scene and refreshes scene and board.
    // An ASSERT in here returns from Open alone, not from the calling test, so after a failure
    // both pointers keep their earlier values. A second Open within one test is preceded by
    // ClearRegistry.
    void Open(int level) {
        // The kit's manager outlives the scene and would open the level it opened first.
        if (PuzzleMatchManager::instance) {
            PuzzleMatchManager::instance->lastSelectedLevel = level;
        }
        const std::string first = Scenes::RegisterScenes({level});
        ASSERT_EQ(first, "GameScene");
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(first));
        // Two frames run before the lookup, so the test sees the scene after its first updates
        // rather than freshly constructed.
        host->Step(2);
        scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
        ASSERT_NE(scene, nullptr);
        board = scene->gameBoard;
    }

    // Presses and releases at the middle of the 1080 x 1920 screen. The frame between the two lets
    // the engine see the press before the release, and the two frames after it let the reaction
    // show.
    void Tap() {
        host->PointerDown({540, 960});
        host->Step();
        host->PointerUp({540, 960});
        host->Step(2);
    }

    // The tile has to be on the board: the index goes into tilePositions unchecked.
    Lumo::Vec3 Centre(const Lumo::Object* tile) const {
        return board->tilePositions[static_cast<size_t>(board->IndexOf(tile))];
    }

    // Drags the first listed swap whose tiles are free to move; false when there is none.
    bool DragAPossibleSwap() {
        const std::vector<GameBoard::Swap> swaps = board->possibleSwaps;  // a swap rebuilds the list
        for (const GameBoard::Swap swap : swaps) {
            // Ice belongs to the level cell and not to the candy lying on it, so each tile is
            // traced back to its cell. A cell may be null, hence the null tests below.
            const LevelTile* a = board->LevelCellAt(board->IndexOf(swap.tileA));
            const LevelTile* b = board->LevelCellAt(board->IndexOf(swap.tileB));
            if ((a && a->elementType == ElementType::Ice) || (b && b->elementType == ElementType::Ice) ||
                swap.tileA->GetComponent<SpecialBlock>() || swap.tileB->GetComponent<SpecialBlock>()) {
                continue;
            }
            const Lumo::Vec3 from = Centre(swap.tileA);
            const Lumo::Vec3 to = Centre(swap.tileB);
            // Press, move and release each get a frame of their own, so the board meets them as
            // separate input states, as in a real drag.
            host->PointerDownAtWorld(from);
            host->Step();
            host->PointerMoveToWorld(to);
            host->Step();
            host->PointerUpAtWorld(to);
            host->Step();
            // True means that the gesture was sent, not that the board accepted it. The goals
            // popup test relies on this: its first drag returns true and yet moves nothing.
            return true;
        }
        return false;
    }

    std::filesystem::path dataDir;
    std::filesystem::path assets;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    // Borrowed pointers into the loaded scene. Each successful Open replaces them, so a tile,
    // popup or HUD pointer taken from the level before must not be used afterwards.
    Scenes::GameScene* scene = nullptr;
    GameBoard* board = nullptr;
};

// What the level start popup and the header say of a goal: the player's words, never a name
// from the level files, and every goal with its picture.
TEST(GoalWordsTest, EveryKindInThePlayersWords) {
    // 3000 is large enough to need the thousands separator in "3,000".
    ReachScoreGoal score;
    score.score = 3000;
    CollectCandyGoal red;
    red.candyType = CandyColor::Red;
    red.amount = 12;
    // An amount of one checks the singular, "1 blue candy" against "12 red candies".
    CollectCandyGoal one;
    one.candyType = CandyColor::Blue;
    one.amount = 1;
    CollectElementGoal syrup;
    syrup.elementType = ElementType::Syrup2;
    syrup.amount = 10;
    CollectElementGoal ice;
    ice.elementType = ElementType::Ice;
    ice.amount = 4;
    CollectSpecialBlockGoal marshmallow;
    marshmallow.specialBlockType = SpecialBlockType::Marshmallow;
    marshmallow.amount = 6;
    CollectCollectableGoal cherries;
    cherries.collectableType = CollectableType::Cherry;
    cherries.amount = 2;
    DestroyAllChocolateGoal chocolate;
    // The table holds plain pointers to the goals above, which outlive it as locals of the same
    // test.
    const std::pair<const Goal*, const char*> cases[] = {
        {&score, "Reach 3,000 points"},
        {&red, "Collect 12 red candies"},
        {&one, "Collect 1 blue candy"},
        {&syrup, "Clear 10 double syrup tiles"},
        {&ice, "Break 4 ice tiles"},
        {&marshmallow, "Clear 6 marshmallows"},
        {&cherries, "Bring down 2 cherries"},
        {&chocolate, "Clear all the chocolate"},
    };
    for (const auto& [goal, words] : cases) {
        EXPECT_EQ(UI::GameUi::Describe(*goal), words);
        // PictureOf is compared as C text, not by address. A goal that comes back with the sprite
        // "White" counts as having no picture of its own.
        EXPECT_STRNE(UI::GameUi::PictureOf(*goal), "White") << words;
    }
}

// Follows the hand-off from popup to play: the same kind of drag is sent twice, once behind the
// open popup, where it must cost nothing, and once after the tap, where it must cost one move.
TEST_F(GameSceneTest, OpensStraightIntoTheLevelBehindItsGoals) {
    Open(3);
    EXPECT_EQ(board->level.id, 3);
    EXPECT_EQ(PuzzleMatchManager::instance->lastSelectedLevel, 3);
    // Compares addresses: the scene has to refer to the board's own level, not to a copy that
    // could drift from it.
    EXPECT_EQ(scene->level, &board->level);
    EXPECT_EQ(scene->LastPopupName(), "Popups/LevelGoalsPopup");
    ASSERT_TRUE(scene->HasOpenPopup());
    auto* popup = Lumo::Object::FindObjectOfType<Popups::LevelGoalsPopup>();
    ASSERT_NE(popup, nullptr);
    // Fatal on purpose, since the lines below index GoalTexts by the level's goals; a shorter list
    // would be read past its end.
    ASSERT_EQ(popup->GoalTexts().size(), board->level.goals.size());
    EXPECT_EQ(popup->GoalTexts()[0], UI::GameUi::Describe(*board->level.goals[0]));
    // A row per goal, its picture beside its words.
    Lumo::Object* list = popup->GetObject()->FindChild("Panel")->FindChild("Goals");
    ASSERT_EQ(list->Children().size(), board->level.goals.size());
    for (size_t i = 0; i < board->level.goals.size(); ++i) {
        Lumo::Object* row = list->Children()[i];
        EXPECT_EQ(row->FindChild("Picture")->GetComponent<Lumo::UI::Image>()->sprite,
                  UI::GameUi::PictureOf(*board->level.goals[i]));
        EXPECT_EQ(row->FindChild("Words")->GetComponent<Lumo::UI::Text>()->text, popup->GoalTexts()[i]);
    }
    EXPECT_FALSE(scene->gameStarted);

    // While the popup is open the board takes no input.
    ASSERT_TRUE(DragAPossibleSwap());
    // The drag was sent, but neither a swap nor a spent move may result from it.
    EXPECT_FALSE(board->currentlySwapping);
    EXPECT_EQ(board->currentLimit, board->level.limit);

    Tap();  // anywhere: the popup closes and play starts
    EXPECT_FALSE(scene->HasOpenPopup());
    EXPECT_TRUE(scene->gameStarted);
    ASSERT_TRUE(DragAPossibleSwap());
    // The move is charged when the swap begins, so the limit is already one lower after the three
    // frames of the drag.
    EXPECT_EQ(board->currentLimit, board->level.limit - 1);
    // The new count shows at once, while the two candies are still moving.
    EXPECT_TRUE(board->currentlySwapping || board->inputLocked);
    EXPECT_EQ(scene->gameUi->limitText->text, std::to_string(board->level.limit - 1));
}

// The shipped level that first holds something says so under its goals, with its picture;
// one that brings nothing new shows its goals alone.
TEST_F(GameSceneTest, TheFirstLevelToHoldSomethingSaysWhatIsNew) {
    Open(11);
    auto* popup = Lumo::Object::FindObjectOfType<Popups::LevelGoalsPopup>();
    ASSERT_NE(popup, nullptr);
    // The whole vector is compared, so a second news line would fail as well as a wrong one.
    ASSERT_EQ(popup->NewsTexts(), std::vector<std::string>{"New: chocolate spreads each turn unless you clear some"});
    Lumo::Object* news = popup->GetObject()->FindChild("Panel")->FindChild("News");
    ASSERT_NE(news, nullptr);
    ASSERT_EQ(news->Children().size(), 1u);
    EXPECT_EQ(news->Children()[0]->FindChild("Picture")->GetComponent<Lumo::UI::Image>()->sprite, "Chocolate");
    EXPECT_EQ(news->Children()[0]->FindChild("Words")->GetComponent<Lumo::UI::Text>()->text, popup->NewsTexts()[0]);
    Tap();
    EXPECT_TRUE(scene->gameStarted) << "the news take no tap of their own";

    // Level 12 is opened in the same test, so the registration made for level 11 is dropped first.
    Lumo::SceneManager::ClearRegistry();
    Open(12);
    // Asks the new scene for its own top popup instead of searching all objects. The cast gives
    // null if another kind of popup is on top, which the ASSERT catches.
    popup = dynamic_cast<Popups::LevelGoalsPopup*>(scene->TopmostPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->NewsTexts(), std::vector<std::string>{});
    // With nothing new the News list is absent altogether, not present and empty.
    EXPECT_EQ(popup->GetObject()->FindChild("Panel")->FindChild("News"), nullptr);
}

TEST_F(GameSceneTest, TheHudShowsTheLevelsLimitScoreAndGoals) {
    Open(5);  // a score and a red candy goal
    auto* ui = scene->gameUi;
    EXPECT_EQ(ui->limitTitleText->text, "Moves");
    EXPECT_EQ(ui->limitText->text, std::to_string(board->level.limit));
    EXPECT_EQ(ui->scoreText->text, "0");
    ASSERT_EQ(ui->goalEntries.size(), board->level.goals.size());
    // What is left shows as a count against the target, beside the candy's picture.
    EXPECT_EQ(ui->goalEntries[0].label->text, "0/3000");
    EXPECT_EQ(ui->goalEntries[1].label->text, "0/30");
    EXPECT_EQ(ui->goalEntries[1].picture->sprite, "RedCandy");
    // The state is written directly and the display refreshed by hand, so the HUD is tested
    // without playing any moves.
    board->gameState.collectedCandies[CandyColor::Red] = 12;
    ui->UpdateGoals(board->gameState);
    EXPECT_EQ(ui->goalEntries[1].label->text, "12/30");
    // More than the target is capped in the display: 34 of 30 reads "30/30", and the tick appears.
    board->gameState.collectedCandies[CandyColor::Red] = 34;
    ui->UpdateGoals(board->gameState);
    EXPECT_EQ(ui->goalEntries[1].label->text, "30/30");
    EXPECT_TRUE(ui->goalEntries[1].tick->GetObject()->ActiveSelf());
    EXPECT_FALSE(ui->goalEntries[0].tick->GetObject()->ActiveSelf());

    // Starting from zero, the score lands exactly on the second threshold. That is enough to light
    // two stars, and the bar is measured against the third threshold, score3.
    board->UpdateScore(board->level.score2);
    EXPECT_EQ(ui->scoreText->text, std::to_string(board->level.score2));
    EXPECT_EQ(ui->StarsLit(), 2);
    EXPECT_NEAR(ui->ProgressFraction(), static_cast<float>(board->level.score2) / board->level.score3, 1e-5);
}

// The state flag alone does not complete this goal. UpdateGoals has to run before IsComplete
// reports true, so code that asks the goal earlier gets the old answer.
TEST_F(GameSceneTest, TheChocolateGoalIsTickedWhenTheDisplayRefreshes) {
    Open(11);
    auto* ui = scene->gameUi;
    // The entry is found by its goal's type, so the test does not depend on where the goal stands
    // in the level. The iterator is used again after UpdateGoals, which therefore must not rebuild
    // goalEntries.
    const auto it = std::find_if(ui->goalEntries.begin(), ui->goalEntries.end(), [](const auto& entry) {
        return dynamic_cast<const DestroyAllChocolateGoal*>(entry.goal) != nullptr;
    });
    ASSERT_NE(it, ui->goalEntries.end());
    board->gameState.destroyedAllChocolates = true;
    EXPECT_FALSE(it->goal->IsComplete(board->gameState));  // not before the refresh
    ui->UpdateGoals(board->gameState);
    EXPECT_TRUE(it->goal->IsComplete(board->gameState));
    EXPECT_TRUE(it->tick->GetObject()->ActiveSelf());
}

TEST_F(GameSceneTest, AMissingLevelIsReportedAndTheSceneStaysUp) {
    // Created before Open, because the error is logged during the load.
    Lumo::LogCapture log;
    Open(9999);  // no such level ships
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "Levels/9999"));
    EXPECT_TRUE(board->tiles.empty());
    EXPECT_FALSE(scene->HasOpenPopup());
    ASSERT_NE(scene->errorText, nullptr);
    EXPECT_TRUE(scene->errorText->GetObject()->ActiveSelf());
    EXPECT_NE(scene->errorText->text.find("Levels/9999"), std::string::npos);
    host->Step(120);  // still running, nothing to drive
    // With no popup to close, a tap must not start the game either.
    Tap();
    EXPECT_FALSE(scene->gameStarted);
}

TEST_F(GameSceneTest, AnInvalidLevelFileIsReportedWithItsProblem) {
    // A private asset tree inside dataDir, which TearDown deletes along with the rest.
    const auto root = dataDir / "assets";
    std::filesystem::create_directories(root / "Resources" / "Levels");
    // The game configuration is copied over so that the level file is the one thing wrong in this
    // tree.
    std::filesystem::copy_file(assets / "Resources" / "game_configuration.json",
                               root / "Resources" / "game_configuration.json");
    struct Case {
        const char* name;
        std::string text;
    };
    // The first text breaks off in the middle of the JSON; the second parses as JSON but carries a
    // member the level format does not know.
    const std::vector<Case> cases = {
        {"not JSON", "{\"id\": 2, \"width\": "},
        {"unknown member", "{\"id\": 2, \"colour\": 3}"},
    };
    Lumo::Paths::SetAssetsPath(root);
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Open reads it. Opening it also truncates the file, so the second case replaces
        // the first.
        std::ofstream(root / "Resources" / "Levels" / "2.json") << c.text;
        // A fresh capture for each case, so the error logged for the first cannot satisfy the
        // check for the second.
        Lumo::LogCapture log;
        Open(2);
        EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "Levels/2")) << c.name;
        EXPECT_FALSE(scene->loadError.empty()) << c.name;
        EXPECT_TRUE(board->tiles.empty()) << c.name;
        EXPECT_TRUE(scene->errorText->GetObject()->ActiveSelf()) << c.name;
        Lumo::SceneManager::ClearRegistry();
    }
}

TEST_F(GameSceneTest, ComplimentsShowUnlessTheGameHasFinished) {
    Open(1);
    scene->ShowComplimentText(UI::ComplimentType::Super);
    auto* shown = Lumo::Object::FindObjectOfType<UI::ComplimentText>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetComponent<Lumo::UI::Text>()->text, "Super!");
    EXPECT_EQ(shown->GetObject()->Parent(), scene->canvasObject);
    // Long enough for the callout to run out; the search then finds no active one.
    host->RunFor(1.5);
    EXPECT_EQ(Lumo::Object::FindObjectOfType<UI::ComplimentText>(), nullptr);  // back in its pool

    // This callout is still up when RestartGame runs, and no frame passes before the check, so the
    // restart itself must remove it.
    scene->ShowComplimentText(UI::ComplimentType::Super);
    scene->RestartGame();
    EXPECT_EQ(Lumo::Object::FindObjectOfType<UI::ComplimentText>(), nullptr)
        << "a replay takes it back at once";

    // The flag is set by hand, which spares the test from playing a level to its end.
    scene->gameFinished = true;
    scene->ShowComplimentText(UI::ComplimentType::Good);
    EXPECT_EQ(Lumo::Object::FindObjectOfType<UI::ComplimentText>(), nullptr);
}

// Two hundred moves over the first levels with every effect on (score pop-ups, callouts,
// sweeps, blasts, rays, glows): once the first level is loaded, play takes no new object.
TEST_F(GameSceneTest, TwoHundredMovesWithEffectsTakeNoNewObjectAfterTheFirstLoad) {
    int level = 1;
    Open(level);
    // The count runs over all pools together. It is taken after the first load, so later level
    // loads in the loop are held to the same rule as play.
    const int64_t missesAfterLoad = Fondant::Core::ObjectPool::TotalMisses();
    BoardEffects::Counts shown;
    const auto add = [&shown](const BoardEffects::Counts& c) {
        shown.scorePopups += c.scorePopups;
        shown.sweeps += c.sweeps;
        shown.blasts += c.blasts;
        shown.rays += c.rays;
    };
    Tap();
    // A move is counted only once a drag has been sent; changing level goes round the loop without
    // using one up.
    for (int moves = 0; moves < 200;) {
        if (scene->gameFinished || !DragAPossibleSwap()) {
            // The counts belong to the current scene's board, so they are added up before Open
            // replaces it.
            add(board->effects->Shown());
            // Walks through levels 1 to 12 and round again: 1 gives 2, and 12 % 12 + 1 gives 1.
            level = level % 12 + 1;
            Lumo::SceneManager::ClearRegistry();
            Open(level);
            Tap();
            continue;
        }
        ++moves;
        // Waits until the board is at rest or the game is over, since a drag sent while it is
        // still settling would not count as a real move.
        ASSERT_TRUE(host->FastForwardUntil(
            [&] { return scene->gameFinished || (!board->inputLocked && !board->currentlySwapping); }, 120))
            << "level " << level << " move " << moves;
    }
    // The loop adds counts only on a level change, so the last level played is added here.
    add(board->effects->Shown());
    EXPECT_EQ(Fondant::Core::ObjectPool::TotalMisses(), missesAfterLoad);
    EXPECT_GT(shown.scorePopups, 200);
    EXPECT_GT(shown.sweeps + shown.blasts, 0);
}

TEST_F(GameSceneTest, AMoveThroughThePointerResolvesAndRefillsTheBoard) {
    Open(1);
    Tap();
    const int limit = board->currentLimit;
    ASSERT_TRUE(DragAPossibleSwap());
    EXPECT_EQ(board->currentLimit, limit - 1);
    // Two waits are needed: first for the lock to come on, then for it to go off. The second
    // condition alone could already hold before the board starts to settle.
    ASSERT_TRUE(host->FastForwardUntil([&] { return board->inputLocked; }, 5));
    ASSERT_TRUE(
        host->FastForwardUntil([&] { return !board->inputLocked && !board->currentlySwapping; }, 120));
    EXPECT_GT(board->gameState.score, 0);
    EXPECT_EQ(scene->gameUi->scoreText->text, std::to_string(board->gameState.score));
    // Cells are stored row by row: the column is i % width and the row i / width. Holes stay null,
    // and every other cell must have been refilled.
    for (int i = 0; i < board->level.width * board->level.height; ++i) {
        if (!board->IsHole(i % board->level.width, i / board->level.width)) {
            EXPECT_NE(board->tiles[static_cast<size_t>(i)], nullptr) << "cell " << i;
        }
    }
    // The stored swap list must match a fresh search, or hints and input would work from the board
    // before the move.
    EXPECT_EQ(board->possibleSwaps, board->DetectPossibleSwaps());
}

TEST_F(GameSceneTest, EveryShippedLevelLaysOutAndTakesMoves) {
    const auto names = Lumo::Resources::List("Levels");
    // Without this an empty listing would skip the loop and pass with nothing tested.
    ASSERT_FALSE(names.empty());
    // Taken before the first of these levels loads, so a miss while laying out a level counts too,
    // not just one during play.
    const int64_t missesBefore = Fondant::Core::ObjectPool::TotalMisses();
    for (const std::string& name : names) {
        // The resource names have to begin with the level number; std::stoi throws on anything
        // else.
        const int number = std::stoi(name);
        Lumo::SceneManager::ClearRegistry();
        Open(number);
        ASSERT_TRUE(scene->loadError.empty()) << name << ": " << scene->loadError;
        ASSERT_EQ(board->level.id, number);
        EXPECT_EQ(board->tiles.size(), static_cast<size_t>(board->level.width * board->level.height)) << name;
        Tap();
        for (int move = 0; move < 2 && !scene->gameFinished; ++move) {
            // A level with no free swap is not a failure here; the remaining checks still run.
            if (!DragAPossibleSwap()) {
                break;
            }
            EXPECT_TRUE(host->FastForwardUntil(
                [&] { return scene->gameFinished || (!board->inputLocked && !board->currentlySwapping); },
                120))
                << name;
        }
        // Null entries are allowed, but a tile still listed must be active. An inactive one would
        // have gone back to its pool while the board kept pointing at it.
        for (size_t i = 0; i < board->tiles.size(); ++i) {
            if (const Lumo::Object* tile = board->tiles[i]) {
                EXPECT_TRUE(tile->ActiveSelf()) << name << " cell " << i;
            }
        }
    }
    // The pools are sized so that play never has to make an object.
    EXPECT_EQ(Fondant::Core::ObjectPool::TotalMisses(), missesBefore);
}
