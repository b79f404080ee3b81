#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "common/GameplayConstants.h"
#include "common/Goal.h"
#include "engine/Tween.h"
#include "popups/LosePopup.h"
#include "popups/RegenLevelPopup.h"
#include "services/GameToast.h"

using namespace Fondant::Game;

namespace {

int Fired(const Lumo::Object* tile, const std::string& trigger) {
    const auto* animator = tile ? tile->GetComponent<Lumo::Animator>() : nullptr;
    return animator ? animator->Count(trigger) : 0;
}

struct Cell {
    int x, y;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

}  // namespace

// ---- Which tiles the hint shows ----

struct HintCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Cell> highlighted;  // cells (before the hinted move) of the tiles that light up
    bool reshuffles;
};
inline void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class HintTest : public FlowFixture, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintTest, ShowsTheMovedTileWithItsLineOrAColourBombOrReshuffles) {
    const HintCase& c = GetParam();
    Open(c.rows, "BGOPRY");
    Play();
    std::set<Cell> expected(c.highlighted.begin(), c.highlighted.end());
    std::vector<const Lumo::Object*> objects;
    for (const Cell& cell : c.highlighted) {
        objects.push_back(At(cell.x, cell.y));
    }

    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions - 0.1);
    EXPECT_TRUE(board->suggestedMatch.empty());
    host->RunFor(0.15);

    if (c.reshuffles) {
        EXPECT_TRUE(board->suggestedMatch.empty());
        EXPECT_EQ(OpenPopup(), Popups::RegenLevelPopup::Name);
        return;
    }
    EXPECT_EQ(OpenPopup(), "");
    std::set<Cell> shown;
    for (const Lumo::Object* tile : board->suggestedMatch) {
        const int index = board->IndexOf(tile);
        ASSERT_GE(index, 0);
        shown.insert({index % board->Width(), index / board->Width()});
        EXPECT_EQ(Fired(tile, "SuggestedMatch"), 1);
    }
    EXPECT_EQ(board->suggestedMatch.size(), expected.size());
    EXPECT_EQ(shown.size(), expected.size());
    for (const Lumo::Object* object : objects) {
        EXPECT_NE(std::find(board->suggestedMatch.begin(), board->suggestedMatch.end(), object),
                  board->suggestedMatch.end());
    }
    // The board list is as it was; only the looks changed.
    for (const Cell& cell : c.highlighted) {
        EXPECT_EQ(Common::GameBoard::TileOf(At(cell.x, cell.y))->x, cell.x);
    }

    // A move ends the hint.
    const std::vector<Lumo::Object*> hinted = board->suggestedMatch;
    board->PerformMove();
    EXPECT_TRUE(board->suggestedMatch.empty());
    for (const Lumo::Object* tile : hinted) {
        EXPECT_EQ(Fired(tile, "Reset"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintTest,
    ::testing::Values(
        // Blue at (3, 0) moving left makes B B B: it and the two blues light up.
        HintCase{"HorizontalLine",
                 {"B B G B Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O R"},
                 {{3, 0}, {0, 0}, {1, 0}},
                 false},
        // Blue at (1, 2) moving left makes a column of four blues.
        HintCase{"VerticalLine",
                 {"B G O R Y", "B O R Y G", "O B Y G R", "B:i Y G O P", "Y R B P O"},
                 {{1, 2}, {0, 0}, {0, 1}, {0, 3}},
                 false},
        // Blue at (3, 2) moving left makes a row and a column of blues: only the row is shown.
        // The other swaps into (2, 2) start on ice.
        HintCase{"RowWinsOverColumn",
                 {"B G P R Y", "G O R Y B", "B B:i O B G", "R Y B:i G O", "Y P B O R"},
                 {{3, 2}, {0, 2}, {1, 2}},
                 false},
        // The only move leaves ice: the colour bomb and its left neighbour are shown instead.
        HintCase{"ColourBombWhenTheOnlyMoveIsOnIce",
                 {"B B G B:i Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O @"},
                 {{4, 4}, {3, 4}},
                 false},
        // A colour bomb on honey is no hint either: the board is dealt again.
        HintCase{"ReshuffleWhenTheBombIsOnHoney",
                 {"B B G B:i Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O @:h"},
                 {},
                 true},
        HintCase{"ReshuffleOnAQuietBoard", QuietBoard, {}, true},
        // No line anywhere, but two striped candies side by side are a combo to play.
        HintCase{"TwoSpecialCandiesSideBySide",
                 {"B- G| O R Y", "G O R Y B", "O R Y B G", "R Y B G O", "Y B G O R"},
                 {{0, 0}, {1, 0}},
                 false}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, NoHintDuringTheAward) {
    Open({"B B G B Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O R"}, "BGOPRY");
    Play();
    board->currentlyAwarding = true;
    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions + 0.5);
    EXPECT_TRUE(board->suggestedMatch.empty());
    EXPECT_EQ(OpenPopup(), "");
}

// ---- The reshuffle ----

TEST_F(FlowFixture, ReshuffleDealsNewPlainCandiesAndKeepsEverythingElse) {
    const std::vector<std::string> rows = {
        "B G- O R Y P", "G O R* Y B G", "O R Y @ G O", "# Y B G c R", "Y M G O R U", "G B . Y w B",
    };
    Open(rows, "BGOPRY");
    Play();
    const std::vector<std::string> before = Rows();
    std::vector<Lumo::Object*> objects = board->tiles;
    std::vector<Lumo::Vec3> positions;
    for (const Lumo::Object* tile : objects) {
        positions.push_back(tile ? tile->Position() : Lumo::Vec3{});
    }

    board->StopAllRoutines();  // the idle hint would start its own deal
    board->StartRoutine(board->RegenerateLevel());
    host->RunFor(1.9);
    EXPECT_EQ(board->tiles, objects);
    host->RunFor(0.2);

    const std::vector<std::string> after = Rows();
    const int width = board->Width();
    for (int y = 0; y < board->Height(); ++y) {
        const auto oldTokens = BoardTesting::Tokens(before[static_cast<size_t>(y)]);
        const auto newTokens = BoardTesting::Tokens(after[static_cast<size_t>(y)]);
        for (int x = 0; x < width; ++x) {
            const size_t index = static_cast<size_t>(x + y * width);
            const std::string& was = oldTokens[static_cast<size_t>(x)];
            const std::string& is = newTokens[static_cast<size_t>(x)];
            const bool plain = was.size() == 1 && BoardTesting::ColorIndex(was[0]) >= 0;
            if (!plain) {
                EXPECT_EQ(is, was) << "at " << x << "," << y;
                EXPECT_EQ(board->tiles[index], objects[index]) << "at " << x << "," << y;
                continue;
            }
            ASSERT_EQ(is.size(), 1u) << "at " << x << "," << y;
            EXPECT_GE(BoardTesting::ColorIndex(is[0]), 0);
            EXPECT_NE(board->tiles[index], objects[index]) << "at " << x << "," << y;
            EXPECT_EQ(board->tiles[index]->Position(), positions[index]);
            // No new line with the plain candies to the left or above.
            const auto plainAt = [&](int px, int py) -> char {
                if (px < 0 || py < 0) {
                    return 0;
                }
                const std::string t =
                    BoardTesting::Tokens(after[static_cast<size_t>(py)])[static_cast<size_t>(px)];
                return t.size() == 1 && BoardTesting::ColorIndex(t[0]) >= 0 ? t[0] : 0;
            };
            EXPECT_FALSE(plainAt(x - 1, y) == is[0] && plainAt(x - 2, y) == is[0]) << "at " << x << "," << y;
            EXPECT_FALSE(plainAt(x, y - 1) == is[0] && plainAt(x, y - 2) == is[0]) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(board->suggestedMatchRoutine);
    EXPECT_EQ(board->possibleSwaps, board->DetectPossibleSwaps());
}

TEST_F(FlowFixture, ReshufflePopupCountsDotsAndClosesItselfAfterTheDeal) {
    Open(QuietBoard);
    Play();
    const std::vector<Lumo::Object*> objects = board->tiles;
    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions + 0.05);
    auto* popup = Find<Popups::RegenLevelPopup>();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> shown{popup->Shown()};
    for (int i = 0; i < 3; ++i) {
        host->RunFor(Popups::RegenLevelPopup::DotSeconds);
        shown.push_back(popup->Shown());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Regenerating level.", "Regenerating level..",
                                               "Regenerating level...", "Regenerating level."}));
    host->RunFor(0.9);  // 2.1 s after opening: dealt, still showing
    EXPECT_NE(board->tiles, objects);
    EXPECT_NE(Find<Popups::RegenLevelPopup>(), nullptr);
    host->RunFor(1.0);
    EXPECT_EQ(Find<Popups::RegenLevelPopup>(), nullptr);
    EXPECT_FALSE(scene->HasOpenPopup());
}

TEST_F(FlowFixture, TheHintPicksAmongTheUsableMovesAtRandom) {
    Open({"B B G B Y", "G O R Y O", "O R Y P G", "R Y P G O", "Y P G P R"}, "BGOPRY");
    Play();
    ASSERT_EQ(board->possibleSwaps.size(), 3u);
    const auto cellsOf = [this](std::vector<Cell> cells) {
        std::set<const Lumo::Object*> objects;
        for (const Cell& cell : cells) {
            objects.insert(At(cell.x, cell.y));
        }
        return objects;
    };
    const std::set<std::set<const Lumo::Object*>> expected = {
        cellsOf({{3, 0}, {0, 0}, {1, 0}}),  // blue left along the top
        cellsOf({{2, 3}, {3, 2}, {3, 4}}),  // purple right into the column
        cellsOf({{2, 3}, {1, 4}, {3, 4}}),  // purple down into the bottom row
    };
    std::set<std::set<const Lumo::Object*>> seen;
    for (int i = 0; i < 40; ++i) {
        board->HighlightRandomMatch();
        seen.insert(
            std::set<const Lumo::Object*>(board->suggestedMatch.begin(), board->suggestedMatch.end()));
    }
    EXPECT_EQ(seen, expected);
}

// ---- The hint waits for a settled board ----

// A colour bomb swapped with a striped candy resolves for seconds; the idle hint running out in
// that time must not judge the old swap list and deal new candies over the falling ones.
TEST_F(FlowFixture, TheHintNeverRunsWhileAComboResolves) {
    Common::Level level =
        BoardTesting::LevelFromRows({"B G O R Y", "G @ R- Y B", "O R Y B G", "R Y B G O", "Y B G O R"});
    auto goal = std::make_unique<Common::ReachScoreGoal>();
    goal->score = 1000000;
    level.goals.push_back(std::move(goal));
    Open(std::move(level));
    Play();
    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions - 0.5);
    Drag(1, 1, 2, 1);
    bool reshuffledInMotion = false;
    ASSERT_TRUE(host->FastForwardUntil(
        [&] {
            reshuffledInMotion = reshuffledInMotion || Find<Popups::RegenLevelPopup>() != nullptr;
            return !board->inputLocked && !board->currentlySwapping && Lumo::Tween::RunningCount() == 0;
        },
        30));
    EXPECT_FALSE(reshuffledInMotion);
    EXPECT_TRUE(board->suggestedMatchRoutine);
    // Whatever comes next, a reshuffle included, leaves every tile on its cell.
    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions + 3);
    ASSERT_TRUE(Settle());
    for (int i = 0; i < board->Width() * board->Height(); ++i) {
        if (const Lumo::Object* tile = board->tiles[static_cast<size_t>(i)]) {
            EXPECT_EQ(tile->Position(), board->tilePositions[static_cast<size_t>(i)]) << "cell " << i;
        }
    }
}

// Blocks all round two lone candies: no deal can ever give a move, so the level ends as lost
// instead of dealing forever.
TEST_F(FlowFixture, ABoardNoDealCanHelpEndsTheLevel) {
    Open({"U U U U U", "U B U G U", "U U U U U"});
    Play();
    const int lives = Lives();
    ASSERT_TRUE(host->FastForwardUntil(
        [this] { return scene->HasOpenPopup() && OpenPopup() != Popups::RegenLevelPopup::Name; }, 30));
    EXPECT_EQ(OpenPopup(), Popups::LosePopup::Name);
    EXPECT_TRUE(scene->gameFinished);
    EXPECT_EQ(Lives(), lives - 1);
    ASSERT_NE(GameToast::Active(), nullptr);
}

// The hint's time may run out while the pause menu is open: it waits for play to resume,
// so no reshuffle opens over the menu.
TEST_F(FlowFixture, TheHintWaitsWhileAPopupCoversTheBoard) {
    Open(QuietBoard);
    Play();
    host->RunFor(1);
    Lumo::Object* menu = scene->OpenPopup("Popups/InGameSettingsPopup", {}, true);
    ASSERT_NE(menu, nullptr);
    host->RunFor(Common::GameplayConstants::TimeBetweenRandomMatchSuggestions + 1);
    EXPECT_EQ(Find<Popups::RegenLevelPopup>(), nullptr);
    menu->GetComponent<Popups::Popup>()->Close();
    ASSERT_TRUE(host->FastForwardUntil([this] { return Find<Popups::RegenLevelPopup>() != nullptr; }, 2));
}
