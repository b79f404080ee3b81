// The bot's board checks catch each kind of broken board (built with the board's test fixture;
// the engine is gone again before any worker pool test forks).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BoardInvariants.h"
#include "board/BoardFixture.h"

using Fondant::Bot::BoardInvariants;
using namespace Fondant::Game::Common;

namespace {

// Breaks a small healthy board in one way at a time through a callback, then looks for a fragment
// of the expected text among the problems that BoardInvariants reports. CheckStableBoard is asked
// about tiles and their cells, CheckCounters about the limit, the score and the goal counts. Each
// check is also run where it must stay silent, so one that always complains would fail as well.
std::string Joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& problem : problems) {
        text += "\n  " + problem;
    }
    return text;
}

// An empty fragment would match any problem, so callers handle "no problem expected" themselves.
bool Mentions(const std::vector<std::string>& problems, const std::string& fragment) {
    for (const auto& problem : problems) {
        if (problem.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

using BoardInvariantsTest = BoardFixture;

TEST_F(BoardInvariantsTest, EachBrokenBoardIsCaught) {
    struct Case {
        const char* name;
        std::function<void(GameBoard&)> breakIt;
        const char* expected;  // a fragment of the problem text; empty: no problem
    };
    // The cells run row by row, three to a row: index 4 is (1,1), so setting its y to 0 makes it
    // claim (1,0), and index 8 is the last cell, (2,2).
    const std::vector<Case> cases = {
        {"a board as laid out", [](GameBoard&) {}, ""},
        {"a tile in two cells", [](GameBoard& b) { b.tiles[1] = b.tiles[0]; }, "stands in two cells"},
        {"a tile whose Tile.y is stale", [](GameBoard& b) { GameBoard::TileOf(b.tiles[4])->y = 0; },
         "says it is at (1,0)"},
        {"an active tile taken off its cell", [](GameBoard& b) { b.tiles[8] = nullptr; },
         "stands in no cell"},
    };
    for (const Case& c : cases) {
        // Laid out anew for each case, because a break stays in the board.
        GameBoard& board = Build({"R G B", "Y M c", "G:h B:i R"});
        c.breakIt(board);
        const std::vector<std::string> problems = BoardInvariants::CheckStableBoard(board);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(problems.empty()) << c.name << Joined(problems);
        } else {
            EXPECT_TRUE(Mentions(problems, c.expected)) << c.name << Joined(problems);
        }
        // Damage to the cells must not show up as a counter problem.
        EXPECT_TRUE(BoardInvariants::CheckCounters(board).empty()) << c.name;
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardInvariantsTest, NegativeLimitScoreOrGoalCounterIsCaught) {
    struct Case {
        const char* name;
        std::function<void(GameBoard&)> breakIt;
        const char* expected;
    };
    // The problem texts give colours and types as numbers, so Red appears as 4 and Ice as 2.
    const std::vector<Case> cases = {
        {"limit", [](GameBoard& b) { b.currentLimit = -1; }, "negative limit: -1"},
        {"score", [](GameBoard& b) { b.gameState.score = -5; }, "negative score: -5"},
        {"candies", [](GameBoard& b) { b.gameState.collectedCandies[CandyColor::Red] = -1; },
         "candies of colour 4"},
        {"elements", [](GameBoard& b) { b.gameState.collectedElements[ElementType::Ice] = -2; },
         "elements of type 2"},
        {"blocks", [](GameBoard& b) { b.gameState.collectedSpecialBlocks[SpecialBlockType::Chocolate] = -1; },
         "blocks of type 1"},
        {"collectables",
         [](GameBoard& b) { b.gameState.collectedCollectables[CollectableType::Cherry] = -3; },
         "collectables of type 0"},
    };
    GameBoard& board = Build({"R G B", "Y O R"});
    for (const Case& c : cases) {
        // One board serves all cases, so the last break is undone first. The limit belongs to the
        // board, not to gameState, and is set back separately.
        board.currentLimit = 5;
        board.gameState.Reset();
        // Checked before the break, so that a problem found afterwards can only come from this
        // case.
        EXPECT_TRUE(BoardInvariants::CheckCounters(board).empty()) << c.name;
        c.breakIt(board);
        EXPECT_TRUE(Mentions(BoardInvariants::CheckCounters(board), c.expected))
            << c.name << Joined(BoardInvariants::CheckCounters(board));
    }
}
