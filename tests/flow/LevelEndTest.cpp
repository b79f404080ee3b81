#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FlowFixture.h"
#include "common/AccountServices.h"
#include "kit/FakeServices.h"
#include "common/GameplayConstants.h"
#include "common/Goal.h"
#include "core/Motion.h"
#include "engine/Audio.h"
#include "engine/Prefab.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/BuyBoostersPopup.h"
#include "popups/ExitLevelPopup.h"
#include "popups/InGameSettingsPopup.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"
#include "popups/SpecialCandiesAwardPopup.h"
#include "popups/WinPopup.h"
#include "scenes/LevelResult.h"
#include "scenes/SpriteNames.h"

using namespace Fondant::Game;
using Common::LimitType;

namespace {

std::unique_ptr<Common::Goal> ChocolateGoal() {
    return std::make_unique<Common::DestroyAllChocolateGoal>();
}

// A goal no test plays long enough to meet.
std::unique_ptr<Common::Goal> UnreachableGoal() {
    auto goal = std::make_unique<Common::ReachScoreGoal>();
    goal->score = 1000000;
    return goal;
}

Common::Level TimedLevel(int seconds) {
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
    level.limitType = LimitType::Time;
    level.limit = seconds;
    level.goals.push_back(UnreachableGoal());
    return level;
}

}  // namespace

// ---- The limit ----

struct CountdownCase {
    int seconds;
    const char* beforePlay;
    const char* onceStarted;
};

class CountdownDisplayTest : public FlowFixture, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownDisplayTest, ShowsTheNumberUntilPlayThenMinutesAndSeconds) {
    const CountdownCase& c = GetParam();
    Open(TimedLevel(c.seconds));
    EXPECT_EQ(Limit(), c.beforePlay);
    host->RunFor(2);  // the goals popup holds the clock
    EXPECT_EQ(Limit(), c.beforePlay);
    Play();
    EXPECT_EQ(Limit(), c.onceStarted);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountdownDisplayTest,
                         ::testing::Values(CountdownCase{75, "75", "01:14"},
                                           CountdownCase{3700, "3700", "01:39"},
                                           CountdownCase{10, "10", "00:09"}));

TEST_F(FlowFixture, RunningOutOfTimeChecksOneSecondAfterZeroAndOffersMoreTime) {
    Open(TimedLevel(3));
    Play();
    EXPECT_EQ(Limit(), "00:02");
    host->RunFor(2.0);
    EXPECT_EQ(Limit(), "00:00");
    host->RunFor(0.9);
    EXPECT_FALSE(scene->gameFinished);
    host->RunFor(0.2);
    EXPECT_TRUE(scene->gameFinished);
    host->RunFor(0.5);
    EXPECT_EQ(OpenPopup(), "");
    host->RunFor(0.3);
    ASSERT_EQ(OpenPopup(), Popups::NoMovesOrTimePopup::Name);
    EXPECT_EQ(Find<Popups::NoMovesOrTimePopup>()->LimitKind(), LimitType::Time);

    SetCoins(manager->gameConfig.extraTimeCost);
    EXPECT_EQ(Find<Popups::NoMovesOrTimePopup>()->BuyMore(), Common::CoinSinkResult::Bought);
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(scene->gameFinished);
    // The limit is replaced by the extra time, and the new countdown takes its first second.
    EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraTime - 1);
    host->RunFor(1.02);
    EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraTime - 2);
    EXPECT_EQ(OpenPopup(), "");
}

// Minimising the window pauses the level: the pause menu is open when the player comes back,
// and the clock did not run meanwhile. A popup already open is left as it is.
TEST_F(FlowFixture, MinimisingTheWindowPausesTheLevelAndStopsItsClock) {
    Open(TimedLevel(30));
    Play();
    host->GetEngine().NotifyPause(true);
    Frames();
    EXPECT_EQ(OpenPopup(), Popups::InGameSettingsPopup::Name);
    const int left = board->currentLimit;
    host->RunFor(5.0);
    host->GetEngine().NotifyPause(false);
    Frames();
    EXPECT_EQ(board->currentLimit, left);
    EXPECT_EQ(OpenPopup(), Popups::InGameSettingsPopup::Name);

    scene->TopmostPopup()->Close();
    Frames();
    scene->OpenPopup(Popups::BuyBoostersPopup::Name, {}, true);
    host->GetEngine().NotifyPause(true);
    Frames();
    EXPECT_EQ(OpenPopup(), Popups::BuyBoostersPopup::Name);
}

struct ContinueCase {
    const char* name;
    LimitType limitType;
    int coinsShort;  // 0: exactly the price
};
inline void PrintTo(const ContinueCase& c, std::ostream* os) {
    *os << c.name;
}

class ContinueTest : public FlowFixture, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueTest, PayingReplacesTheLimitAndPlayResumesElseNothingIsSpent) {
    const ContinueCase& c = GetParam();
    Common::Level level = BoardTesting::LevelFromRows(
        {"B B G B Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O R"}, "BGOPRY");
    level.limitType = c.limitType;
    level.limit = 30;
    level.goals.push_back(UnreachableGoal());
    Open(std::move(level));
    Play();
    board->currentLimit = 0;
    scene->CheckEndGame();
    EXPECT_TRUE(scene->gameFinished);
    host->RunFor(0.8);
    auto* popup = Find<Popups::NoMovesOrTimePopup>();
    ASSERT_NE(popup, nullptr);
    // The offer says what the extra moves or seconds would be for.
    EXPECT_EQ(popup->MissingLines(), std::vector<std::string>{"Score: 1,000,000 more points"});
    const int cost = c.limitType == LimitType::Time ? manager->gameConfig.extraTimeCost
                                                    : manager->gameConfig.extraMovesCost;
    EXPECT_EQ(popup->Cost(), cost);
    SetCoins(cost - c.coinsShort);

    const Common::CoinSinkResult result = popup->BuyMore();
    Frames();
    if (c.coinsShort > 0) {
        EXPECT_EQ(result, Common::CoinSinkResult::NeedsCoins);
        EXPECT_EQ(Coins(), cost - c.coinsShort);
        EXPECT_TRUE(scene->gameFinished);
        EXPECT_NE(Find<Popups::NoMovesOrTimePopup>(), nullptr);
        return;
    }
    EXPECT_EQ(result, Common::CoinSinkResult::Bought);
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(scene->gameFinished);
    EXPECT_FALSE(scene->HasOpenPopup());
    if (c.limitType == LimitType::Moves) {
        EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraMoves);
        EXPECT_EQ(Limit(), std::to_string(manager->gameConfig.numExtraMoves));
        // The board takes the player's swaps again.
        Drag(3, 0, 2, 0);
        EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraMoves - 1);
    } else {
        EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraTime - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinueTest,
                         ::testing::Values(ContinueCase{"Moves", LimitType::Moves, 0},
                                           ContinueCase{"Time", LimitType::Time, 0},
                                           ContinueCase{"MovesShortOfCoins", LimitType::Moves, 1},
                                           ContinueCase{"TimeShortOfCoins", LimitType::Time, 1}),
                         [](const ::testing::TestParamInfo<ContinueCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FlowFixture, GivingUpOpensTheLoseScreenAndCostsALife) {
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
    level.goals.push_back(UnreachableGoal());
    Open(std::move(level));
    Play();
    const int lives = Lives();
    board->currentLimit = 0;
    scene->CheckEndGame();
    host->RunFor(0.8);
    ASSERT_NE(Find<Popups::NoMovesOrTimePopup>(), nullptr);
    Find<Popups::NoMovesOrTimePopup>()->GiveUp();
    EXPECT_EQ(OpenPopup(), Popups::LosePopup::Name);
    EXPECT_EQ(Lives(), lives - 1);
    auto* lose = Find<Popups::LosePopup>();
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ(lose->Level(), 1);
    ASSERT_EQ(lose->GoalLines().size(), 1u);

    // Replay lays the level out again behind the goals popup.
    lose->Replay();
    Frames();
    EXPECT_FALSE(scene->gameFinished);
    EXPECT_FALSE(scene->gameStarted);
    EXPECT_NE(Find<Popups::LevelGoalsPopup>(), nullptr);
}

// ---- Win and lose on the last move ----

struct LastMoveCase {
    const char* name;
    std::vector<std::string> rows;
    const char* popup;
};
inline void PrintTo(const LastMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class LastMoveTest : public FlowFixture, public ::testing::WithParamInterface<LastMoveCase> {};

TEST_P(LastMoveTest, GoalsAreJudgedAfterTheMoveThatUsesTheLastMove) {
    const LastMoveCase& c = GetParam();
    Common::Level level = BoardTesting::LevelFromRows(c.rows);
    level.limit = 1;
    level.goals.push_back(ChocolateGoal());
    Open(std::move(level));
    Play();
    // B B B along the second row; in the first case it touches the only chocolate.
    Drag(2, 1, 3, 1);
    EXPECT_EQ(board->currentLimit, 0);
    ASSERT_TRUE(host->FastForwardUntil([this] { return scene->HasOpenPopup(); }, 30));
    EXPECT_EQ(scene->LastPopupName(), c.popup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LastMoveTest,
    ::testing::Values(
        LastMoveCase{"ChocolateCleared", {"C R G O Y", "B B G B R", "Y O Y R G"}, Popups::WinPopup::Name},
        LastMoveCase{
            "ChocolateLeft", {"G R G O Y", "B B G B R", "Y O Y R C"}, Popups::NoMovesOrTimePopup::Name}),
    [](const ::testing::TestParamInfo<LastMoveCase>& info) { return std::string(info.param.name); });

// ---- What a win stores ----

struct WinCase {
    const char* name;
    int levelId;
    int storedNext;   // 0: absent
    int storedStars;  // 0: absent
    int storedScore;  // 0: absent
    int score;
    int expectNext;
    bool expectUnlocked;
    int expectStars;  // stored afterwards
    int expectShownStars;
    int expectScore;  // stored afterwards
};
inline void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class WinRecordTest : public FlowFixture, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinRecordTest, StoresTheNextLevelTheBestStarsAndTheBestScore) {
    const WinCase& c = GetParam();
    const std::string id = std::to_string(c.levelId);
    if (c.storedNext)
        PlayerProgress::SetInt("next_level", c.storedNext);
    if (c.storedStars)
        PlayerProgress::SetInt("level_stars_" + id, c.storedStars);
    if (c.storedScore)
        PlayerProgress::SetInt("level_score_" + id, c.storedScore);
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);  // scores 1000 / 2000 / 3000, no goals
    level.id = c.levelId;
    Open(std::move(level));
    Play();
    manager->unlockedNextLevel = !c.expectUnlocked;
    board->gameState.score = c.score;

    scene->CheckEndGame();
    EXPECT_TRUE(scene->gameFinished);
    EXPECT_EQ(PlayerProgress::GetInt("next_level"), c.expectNext);
    EXPECT_EQ(manager->unlockedNextLevel, c.expectUnlocked);
    host->RunFor(0.7);
    EXPECT_EQ(OpenPopup(), "");
    host->RunFor(0.1);
    ASSERT_EQ(OpenPopup(), Popups::WinPopup::Name);
    auto* win = Find<Popups::WinPopup>();
    EXPECT_EQ(win->Stars(), c.expectShownStars);
    EXPECT_EQ(win->Score(), c.score);
    EXPECT_EQ(win->Level(), c.levelId);
    EXPECT_EQ(PlayerProgress::HasKey("level_stars_" + id), c.expectStars != 0);
    EXPECT_EQ(PlayerProgress::GetInt("level_stars_" + id), c.expectStars);
    EXPECT_EQ(PlayerProgress::GetInt("level_score_" + id), c.expectScore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinRecordTest,
    ::testing::Values(WinCase{"FirstWinOfLevelOne", 1, 0, 0, 0, 3200, 2, true, 3, 3, 3200},
                      WinCase{"HighestUnlockedLevel", 5, 5, 0, 0, 1500, 6, true, 1, 1, 1500},
                      WinCase{"OlderLevelUnlocksNothing", 3, 5, 0, 0, 2500, 5, false, 2, 2, 2500},
                      WinCase{"FewerStarsKeepTheStoredThree", 3, 5, 3, 0, 2500, 5, false, 3, 2, 2500},
                      WinCase{"MoreStarsReplaceFewer", 3, 5, 1, 0, 2500, 5, false, 2, 2, 2500},
                      WinCase{"NoStarsWriteNone", 3, 5, 0, 0, 500, 5, false, 0, 0, 500},
                      WinCase{"LowerScoreKeepsTheBest", 3, 5, 0, 4000, 3500, 5, false, 3, 3, 4000},
                      WinCase{"EqualScoreKeepsTheBest", 3, 5, 0, 2500, 2500, 5, false, 2, 2, 2500}),
    [](const ::testing::TestParamInfo<WinCase>& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, NextLevelOpensTheFollowingLevelFile) {
    Open(QuietBoard);
    Play();
    scene->CheckEndGame();
    host->RunFor(0.8);
    auto* win = Find<Popups::WinPopup>();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->HasNextLevel());
    win->NextLevel();
    Frames();
    EXPECT_EQ(manager->lastSelectedLevel, 2);
    EXPECT_EQ(board->level.id, 2);
    EXPECT_FALSE(scene->gameFinished);
    EXPECT_NE(Find<Popups::LevelGoalsPopup>(), nullptr);
}

// ---- The award of the moves left ----

struct AwardCase {
    const char* name;
    LimitType limitType;
    bool award;
    Common::AwardedSpecialCandyType kind;
    int left;
};
inline void PrintTo(const AwardCase& c, std::ostream* os) {
    *os << c.name;
}

class AwardTest : public FlowFixture, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(AwardTest, MovesLeftBecomeSpecialCandiesThatExplodeBeforeTheWin) {
    const AwardCase& c = GetParam();
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
    level.limitType = c.limitType;
    level.limit = 30;
    level.awardSpecialCandies = c.award;
    level.awardedSpecialCandyType = c.kind;
    Open(std::move(level));
    Play();
    board->EndGame();  // a clock would keep ticking the limit down under the test
    board->currentLimit = c.left;
    board->UpdateLimitText();

    scene->CheckEndGame();
    const bool awarding = c.limitType == LimitType::Moves && c.award && c.left > 0;
    if (!awarding) {
        host->RunFor(0.7);
        EXPECT_EQ(OpenPopup(), "");
        host->RunFor(0.1);
        EXPECT_EQ(OpenPopup(), Popups::WinPopup::Name);
        EXPECT_EQ(Lumo::Audio::PlayCount("BoosterAward"), 0);
        return;
    }

    EXPECT_TRUE(board->CurrentlyAwarding());
    host->RunFor(1.02);
    EXPECT_EQ(OpenPopup(), Popups::SpecialCandiesAwardPopup::Name);
    // The limit counts down once per converted candy, then the specials go one by one.
    std::vector<std::string> shown{Limit()};
    int mostSpecials = 0;
    double lastSpecialGone = -1;
    ASSERT_TRUE(host->FastForwardUntil(
        [&] {
            if (Limit() != shown.back()) {
                shown.push_back(Limit());
            }
            int specials = 0;
            for (const Lumo::Object* tile : board->tiles) {
                specials += Common::GameBoard::IsSpecialCandy(tile) ? 1 : 0;
            }
            mostSpecials = std::max(mostSpecials, specials);
            if (specials == 0 && mostSpecials > 0 && lastSpecialGone < 0) {
                lastSpecialGone = Lumo::Time::Now();
            }
            return OpenPopup() == Popups::WinPopup::Name;
        },
        120));
    std::vector<std::string> expected;
    for (int n = c.left; n >= 0; --n) {
        expected.push_back(std::to_string(n));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(mostSpecials, c.left);
    // After the last explosion only its own pause passes, not the end-of-level delay on top.
    EXPECT_NEAR(Lumo::Time::Now() - lastSpecialGone,
                Common::GameplayConstants::TimeBetweenRewardedCandiesExplosion, 0.05);
    EXPECT_EQ(Lumo::Audio::PlayCount("BoosterAward"), c.left);
    for (const Lumo::Object* tile : board->tiles) {
        EXPECT_FALSE(Common::GameBoard::IsSpecialCandy(tile));
    }
    EXPECT_TRUE(board->CurrentlyAwarding());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AwardTest,
    ::testing::Values(
        AwardCase{"Wrapped", LimitType::Moves, true, Common::AwardedSpecialCandyType::Wrapped, 3},
        AwardCase{"Striped", LimitType::Moves, true, Common::AwardedSpecialCandyType::Striped, 2},
        AwardCase{"NoMovesLeft", LimitType::Moves, true, Common::AwardedSpecialCandyType::Wrapped, 0},
        AwardCase{"LevelWithoutAward", LimitType::Moves, false, Common::AwardedSpecialCandyType::Wrapped, 3},
        AwardCase{"TimeLimited", LimitType::Time, true, Common::AwardedSpecialCandyType::Wrapped, 3}),
    [](const ::testing::TestParamInfo<AwardCase>& info) { return std::string(info.param.name); });

// ---- Progress is settled with the account services at the level end ----

TEST_F(FlowFixture, WinAndLoseFlushProgressAtOnceWhenTheServicesRun) {
    FakeServices services;
    Common::AccountServices::Attach(&services);
    const std::unique_ptr<FakeServices, void (*)(FakeServices*)> detach(
        &services, [](FakeServices* s) { Common::AccountServices::Detach(s); });
    const std::vector<bool>& flushes = services.flushes;
    Open(QuietBoard);
    Play();
    scene->CheckEndGame();
    EXPECT_EQ(flushes, std::vector<bool>{true});  // the win is stored in the frame it is won
    host->RunFor(0.8);
    ASSERT_EQ(OpenPopup(), Popups::WinPopup::Name);
    EXPECT_EQ(flushes, (std::vector<bool>{true, true}));

    scene->OpenLosePopup();
    EXPECT_EQ(flushes, (std::vector<bool>{true, true, true}));
}

// ---- The screens' own buttons, tapped on screen ----

TEST_F(FlowFixture, TappingContinueAndThenGiveUpOnTheOutOfMovesScreen) {
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
    level.goals.push_back(UnreachableGoal());
    Open(std::move(level));
    Play();
    const auto tap = [this](const char* popupName, const char* buttonName) {
        Lumo::Object* popup = nullptr;
        for (auto* base : Lumo::Object::FindObjectsOfType<Popups::Popup>()) {
            if (base->GetObject()->Name() == popupName) {
                popup = base->GetObject();
            }
        }
        ASSERT_NE(popup, nullptr) << popupName;
        Lumo::Object* button = popup->FindChild("Panel")->FindChild(buttonName);
        ASSERT_NE(button, nullptr) << buttonName;
        const Lumo::Vec2 centre = button->GetComponent<Lumo::UI::RectTransform>()->ScreenRect().Center();
        host->PointerDown(centre);
        Frames();
        host->PointerUp(centre);
        Frames();
    };

    SetCoins(manager->gameConfig.extraMovesCost);
    board->currentLimit = 0;
    scene->CheckEndGame();
    host->RunFor(0.8);
    tap(Popups::NoMovesOrTimePopup::Name, "Buy");
    EXPECT_FALSE(scene->gameFinished);
    EXPECT_EQ(board->currentLimit, manager->gameConfig.numExtraMoves);
    EXPECT_EQ(Coins(), 0);

    board->currentLimit = 0;
    scene->CheckEndGame();
    host->RunFor(0.8);
    tap(Popups::NoMovesOrTimePopup::Name, "Exit");
    EXPECT_EQ(OpenPopup(), Popups::LosePopup::Name);
    tap(Popups::LosePopup::Name, "Replay");
    EXPECT_EQ(OpenPopup(), Popups::LevelGoalsPopup::Name);
    EXPECT_FALSE(scene->gameFinished);
}

// ---- Goals met by a later pass of the last move's cascade ----

// Swapping (0,4) and (1,4) lines up three blues in the first column; their fall makes a red
// line along the bottom, whose fall in turn makes the purple line: only the third pass
// collects the purples. The refill brings no purple.
// clang-format off
const std::vector<std::string> PurpleCascade = {
    "G O Y G",
    "O Y G O",
    "Y G O Y",
    "R O Y G",
    "G B G O",
    "B P P O",
    "B R R P",
};
// clang-format on

class LateCascadeTest : public FlowFixture, public ::testing::WithParamInterface<LimitType> {};

TEST_P(LateCascadeTest, AGoalMetByALaterPassOfTheLastMoveWins) {
    Common::Level level = BoardTesting::LevelFromRows(PurpleCascade);
    level.limitType = GetParam();
    level.limit = GetParam() == LimitType::Moves ? 1 : 2;
    auto goal = std::make_unique<Common::CollectCandyGoal>();
    goal->candyType = Common::CandyColor::Purple;
    goal->amount = 3;
    level.goals.push_back(std::move(goal));
    Open(std::move(level));
    Play();
    Drag(0, 4, 1, 4);
    ASSERT_TRUE(host->FastForwardUntil(
        [this] { return scene->HasOpenPopup() && OpenPopup() != Popups::SpecialCandiesAwardPopup::Name; },
        60));
    EXPECT_EQ(OpenPopup(), Popups::WinPopup::Name);
}

INSTANTIATE_TEST_SUITE_P(Limits, LateCascadeTest, ::testing::Values(LimitType::Moves, LimitType::Time),
                         [](const ::testing::TestParamInfo<LimitType>& info) {
                             return std::string(info.param == LimitType::Moves ? "LastMove" : "TimeRunsOut");
                         });

// ---- Quitting at the end of a level ----

namespace {
// The move (2,1) -> (3,1) lines up B B B beside the only chocolate: the goal is met by the
// cascade, then the two moves left go off as specials before the win popup.
Common::Level WinningLevel() {
    Common::Level level = BoardTesting::LevelFromRows({"C R G O Y", "B B G B R", "Y O Y R G"});
    level.limit = 3;
    level.awardSpecialCandies = true;
    level.awardedSpecialCandyType = Common::AwardedSpecialCandyType::Striped;
    level.goals.push_back(ChocolateGoal());
    return level;
}
}  // namespace

class QuitAtEndTest : public FlowFixture {
protected:
    bool GoalsMet() const {
        for (const auto& goal : board->level.goals) {
            if (!goal->IsComplete(board->gameState)) {
                return false;
            }
        }
        return true;
    }
    bool Settled() const { return OpenPopup() == Popups::WinPopup::Name && Lumo::Tween::RunningCount() == 0; }
    void Fresh() {
        TearDown();
        SetUp();
        Open(WinningLevel());
        Play();
    }

    // Quits in a child process at this very frame and says what the quit left: 0 as expected,
    // otherwise which count was wrong. The game here goes on as if nothing happened.
    int QuitInChild(bool won, int maxLives) {
        const pid_t child = ::fork();
        if (child == 0) {
            host->GetEngine().NotifyQuit();
            int wrong = 0;
            if (Lives() != (won ? maxLives : maxLives - 1)) {
                wrong |= 1;
            }
            if (PlayerProgress::GetInt("next_level") != (won ? 2 : 0)) {
                wrong |= 2;
            }
            if (won && PlayerProgress::GetInt("level_score_1") <= 0) {
                wrong |= 4;
            }
            ::_exit(wrong);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
};

// Every frame from the winning move until the win popup stands still, the award of the moves
// left (the star count) included: quitting costs a life only before the goals are met; from
// that frame on it costs nothing and the win (the next level, the score) is kept. Each quit runs
// in a forked copy of the game at that frame.
TEST_F(QuitAtEndTest, AWonLevelNeverCostsALifeAtAnyFrameOfItsEnd) {
    Open(WinningLevel());
    Play();
    const int maxLives = manager->gameConfig.maxLives;
    Drag(2, 1, 3, 1);
    bool won = false;
    int frame = 0;
    for (; frame < 3000 && !Settled(); ++frame) {
        won = won || GoalsMet();
        ASSERT_EQ(QuitInChild(won, maxLives), 0)
            << "quit " << frame << " frames after the move" << (won ? " (won)" : "");
        Frames();
    }
    EXPECT_TRUE(won);
    EXPECT_TRUE(Settled()) << "the win popup did not settle";
    EXPECT_EQ(QuitInChild(true, maxLives), 0) << "quit on the settled win popup";
}

// What a kill -9 at each frame of the end would leave: the last flush's counters. From the frame
// the cascade's clears meet the goals, the win is committed with the score so far (the cascade and
// the award still add to it), and the stars the win popup shows are the ones stored.
TEST_F(QuitAtEndTest, EveryFrameFromTheGoalsMetHasTheWinCommitted) {
    // The services' flush as the live one does it: what is stored now is what is committed.
    struct Committed {
        int nextLevel = 0;
        int stars = 0;
        int score = 0;
        int lives = 0;
    };
    struct CommittingServices : FakeServices {
        void FlushProgress(bool immediate) override {
            FakeServices::FlushProgress(immediate);
            committed = {PlayerProgress::GetInt("next_level"), PlayerProgress::GetInt("level_stars_1"),
                         PlayerProgress::GetInt("level_score_1"), PlayerProgress::GetInt("num_lives")};
        }
        Committed committed;
    } services;
    Common::AccountServices::Attach(&services);
    const std::unique_ptr<FakeServices, void (*)(FakeServices*)> detach(
        &services, [](FakeServices* s) { Common::AccountServices::Detach(s); });
    const Committed& committed = services.committed;
    Open(WinningLevel());
    Play();
    const int maxLives = manager->gameConfig.maxLives;
    Drag(2, 1, 3, 1);
    int wonAt = -1;
    int frame = 0;
    for (; frame < 3000 && !Settled(); ++frame) {
        Frames();
        if (!GoalsMet()) {
            ASSERT_EQ(committed.nextLevel, 0) << "frame " << frame << ": nothing is won yet";
            continue;
        }
        wonAt = wonAt < 0 ? frame : wonAt;
        const int score = board->gameState.score;
        ASSERT_EQ(committed.nextLevel, 2) << "frame " << frame;
        ASSERT_EQ(committed.score, score) << "frame " << frame;
        ASSERT_EQ(committed.stars, Scenes::LevelResult::Stars(board->level, score)) << "frame " << frame;
        ASSERT_EQ(committed.lives, maxLives) << "frame " << frame;
    }
    ASSERT_TRUE(Settled());
    EXPECT_GT(frame - wonAt, 60) << "the cascade and the award play on after the goals are met";
    auto* win = Find<Popups::WinPopup>();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->Stars(), committed.stars) << "the stars shown are the stars stored";
}

// The pause menu's Leave gives the level up only while it is not won.
TEST_F(QuitAtEndTest, LeavingCostsALifeOnlyBeforeTheGoalsAreMet) {
    for (const bool met : {false, true}) {
        SCOPED_TRACE(met ? "goals met, the cascade still playing" : "goals open");
        Fresh();
        const int maxLives = manager->gameConfig.maxLives;
        if (met) {
            Drag(2, 1, 3, 1);
            ASSERT_TRUE(host->FastForwardUntil([this] { return GoalsMet(); }, 10));
            ASSERT_FALSE(scene->gameFinished);
        }
        Lumo::Prefabs::Register(Popups::ExitLevelPopup::Name, &Popups::ExitLevelPopup::Build);
        Lumo::Object* popup = scene->OpenPopup(Popups::ExitLevelPopup::Name, {}, true);
        ASSERT_NE(popup, nullptr);
        Frames(1);
        const Lumo::Object* warning = popup->FindChild("Panel") ? popup->FindChild("Panel")->FindChild("Warning") : nullptr;
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->GetComponent<Lumo::UI::Text>()->text,
                  met ? "Your win is kept if you leave." : "Leaving the level costs a life.");
        popup->GetComponent<Popups::ExitLevelPopup>()->Leave();
        EXPECT_EQ(Lives(), met ? maxLives : maxLives - 1);
        EXPECT_EQ(PlayerProgress::GetInt("next_level"), met ? 2 : 0);
        host->GetEngine().NotifyQuit();
        EXPECT_EQ(Lives(), met ? maxLives : maxLives - 1) << "a quit after leaving takes no second life";
    }
}

TEST_F(QuitAtEndTest, ALostLevelCostsExactlyOneLifeWhenQuitOnItsLosePopup) {
    Open(WinningLevel());
    Play();
    const int maxLives = manager->gameConfig.maxLives;
    scene->EndWithNoMovesLeft();
    ASSERT_TRUE(host->FastForwardUntil([this] { return OpenPopup() == Popups::LosePopup::Name; }, 10));
    EXPECT_EQ(Lives(), maxLives - 1);
    host->GetEngine().NotifyQuit();
    EXPECT_EQ(Lives(), maxLives - 1);

    // Played again from the lose popup, the new play is at stake once more.
    Fresh();
    scene->EndWithNoMovesLeft();
    ASSERT_TRUE(host->FastForwardUntil([this] { return OpenPopup() == Popups::LosePopup::Name; }, 10));
    scene->RestartGame();
    Frames();
    host->GetEngine().NotifyQuit();
    EXPECT_EQ(Lives(), maxLives - 2);
}

// The win opens with every star empty; the earned ones fill one by one, each with a higher note,
// while the score counts up to what was made. Reduced motion keeps the sequence but nothing flies.
TEST_F(FlowFixture, TheWinFillsTheEarnedStarsOneByOneAndCountsTheScoreUp) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Fondant::Core::Motion::SetReduced(reduced);
        Common::Level level = BoardTesting::LevelFromRows(QuietBoard);  // 1000 / 2000 / 3000
        Open(std::move(level));
        Play();
        board->gameState.score = 2500;
        scene->EndGame();
        Lumo::Audio::ClearHistory();
        scene->OpenWinPopup();
        auto* win = Find<Popups::WinPopup>();
        ASSERT_NE(win, nullptr);
        Frames();
        EXPECT_EQ(win->Stars(), 2);
        EXPECT_EQ(win->StarsShown(), 0);
        auto* star = win->GetObject()->FindChild("Panel")->FindChild("Star1");
        host->RunFor(Popups::WinPopup::FirstStarDelay + 0.02);
        EXPECT_EQ(win->StarsShown(), 1);
        EXPECT_EQ(Lumo::Audio::PlayCount("Star1"), 1);
        EXPECT_EQ(star->LocalScale().x == 1.0f, reduced)
            << "the first star flies in unless motion is reduced";
        host->RunFor(Popups::WinPopup::StarSeconds);
        EXPECT_EQ(win->StarsShown(), 2);
        EXPECT_EQ(Lumo::Audio::PlayCount("Star2"), 1);
        host->RunFor(2);
        EXPECT_TRUE(win->Celebrated());
        EXPECT_EQ(win->StarsShown(), 2);
        EXPECT_EQ(Lumo::Audio::PlayCount("Star3"), 0);
        EXPECT_EQ(star->LocalScale().x, 1.0f);
        const auto* score = win->GetObject()->FindChild("Panel")->FindChild("Score");
        EXPECT_EQ(score->GetComponent<Lumo::UI::Text>()->text, "Score 2,500");
        win->Close();
        Frames();
    }
    Fondant::Core::Motion::SetReduced(false);
}

// The end screens name the goals in the player's words, each beside its picture: the loss
// says which were missing and by how much, the win how far each came.
namespace {

std::vector<std::pair<std::string, std::string>> GoalRowsOf(Lumo::Object* popup) {
    std::vector<std::pair<std::string, std::string>> rows;
    Lumo::Object* list = popup->FindChild("Panel")->FindChild("GoalRows");
    for (Lumo::Object* row : list ? list->Children() : std::vector<Lumo::Object*>{}) {
        rows.emplace_back(row->FindChild("Picture")->GetComponent<Lumo::UI::Image>()->sprite,
                          row->FindChild("Words")->GetComponent<Lumo::UI::Text>()->text);
    }
    return rows;
}

}  // namespace

TEST_F(FlowFixture, TheEndScreensNameEachGoalBesideItsPicture) {
    const auto open = [this] {
        Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
        auto score = std::make_unique<Common::ReachScoreGoal>();
        score->score = 3000;
        auto red = std::make_unique<Common::CollectCandyGoal>();
        red->candyType = Common::CandyColor::Red;
        red->amount = 30;
        auto honey = std::make_unique<Common::CollectElementGoal>();
        honey->elementType = Common::ElementType::Honey;
        honey->amount = 4;
        level.goals.push_back(std::move(score));
        level.goals.push_back(std::move(red));
        level.goals.push_back(std::move(honey));
        Open(std::move(level));
        Play();
        board->gameState.collectedElements[Common::ElementType::Honey] = 4;  // this one is done
        scene->EndGame();
    };
    open();
    board->gameState.score = 1750;
    board->gameState.collectedCandies[Common::CandyColor::Red] = 22;
    scene->OpenLosePopup();
    auto* lose = Find<Popups::LosePopup>();
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ(lose->MissingLines(),
              (std::vector<std::string>{"Score: 1,250 more points", "Red candies: 8 more"}));
    EXPECT_EQ(lose->GetObject()->FindChild("Panel")->FindChild("Goals")->GetComponent<Lumo::UI::Text>()->text,
              "Still to do:");
    EXPECT_EQ(GoalRowsOf(lose->GetObject()),
              (std::vector<std::pair<std::string, std::string>>{{Scenes::SpriteNames::Star, "Score: 1,250 more points"},
                                                                {"RedCandy", "Red candies: 8 more"}}));

    open();
    board->gameState.score = 4960;
    board->gameState.collectedCandies[Common::CandyColor::Red] = 30;
    scene->OpenWinPopup();
    auto* win = Find<Popups::WinPopup>();
    ASSERT_NE(win, nullptr);
    // Not bare counts ("3000/3000") a player has to guess the meaning of.
    EXPECT_EQ(GoalRowsOf(win->GetObject()),
              (std::vector<std::pair<std::string, std::string>>{{Scenes::SpriteNames::Star, "Score: 3000/3000"},
                                                                {"RedCandy", "Red candies: 30/30"},
                                                                {Scenes::SpriteNames::Honey, "Honey: 4/4"}}));
}
