// Swap input through the pointer: selection, neighbours, the three outcomes of a swap.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"
#include "engine/Time.h"

using namespace Fondant::Game::Common;

namespace {

// Swapping (0,1) up into (0,0) makes the top row a red line; nothing else matches.
const std::vector<std::string> OneMove = {
    "G R R B",
    "R B Y G",
    "Y G B Y",
};

int Triggers(const Lumo::Object* tile, const std::string& trigger) {
    return tile->GetComponent<Lumo::Animator>()->Count(trigger);
}

}  // namespace

class BoardInputTest : public BoardFixture {
protected:
    void Press(int x, int y) {
        host->PointerDownAtWorld(Centre(x, y));
        Frames();
    }
    void MoveTo(int x, int y) {
        host->PointerMoveToWorld(Centre(x, y));
        Frames();
    }
    void Release(int x, int y) {
        host->PointerUpAtWorld(Centre(x, y));
        Frames();
    }
};

TEST_F(BoardInputTest, AValidSwapChangesTheBoardListsAtOnceAndUsesAMove) {
    Build(OneMove);
    Lumo::Object* red = At(0, 1);
    Lumo::Object* green = At(0, 0);
    ASSERT_EQ(board->possibleSwaps.size(), 1u);

    Press(0, 1);
    EXPECT_EQ(board->selectedTile, red);
    EXPECT_EQ(Triggers(red, "Pressed"), 1);
    MoveTo(0, 0);

    // The animation has only begun, but the lists already describe the board after the swap.
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(At(0, 0), red);
    EXPECT_EQ(At(0, 1), green);
    EXPECT_EQ(red->GetComponent<Tile>()->y, 0);
    EXPECT_EQ(green->GetComponent<Tile>()->y, 1);
    EXPECT_EQ(board->swapDirection, GameBoard::SwapDirection::Vertical);
    EXPECT_EQ(board->lastSelectedTile, red);
    EXPECT_EQ(board->lastSelectedTileX, 0);
    EXPECT_EQ(board->lastSelectedTileY, 0);
    EXPECT_EQ(board->lastSelectedCandyColor, CandyColor::Red);
    EXPECT_EQ(board->lastOtherSelectedTile, green);
    EXPECT_EQ(board->lastOtherSelectedTileY, 1);
    EXPECT_EQ(board->lastOtherSelectedCandyColor, CandyColor::Green);
    EXPECT_EQ(board->selectedTile, nullptr);
    EXPECT_EQ(board->currentLimit, 19);
    EXPECT_EQ(red->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, 1);
    EXPECT_EQ(Triggers(red, "Unpressed"), 1);

    // 0.25 s later the two have traded places and the swap animation is over.
    host->RunFor(0.26);
    EXPECT_FALSE(board->currentlySwapping);
    EXPECT_EQ(red->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, 0);
}

TEST_F(BoardInputTest, AnInvalidSwapGoesThereAndBackWithoutUsingAMove) {
    Build(OneMove);
    const auto before = Rows();
    Lumo::Object* blue = At(1, 1);
    Lumo::Object* yellow = At(2, 1);
    Drag(1, 1, 2, 1);

    EXPECT_EQ(Lumo::Audio::PlayCount("Error"), 1);
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(board->selectedTile, nullptr);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(board->currentLimit, 20);

    // Out to the other's centre and back, 0.2 s each way.
    const double start = Lumo::Time::Now() - Lumo::HeadlessEngine::DefaultFrame;
    float furthest = blue->Position().x;
    while (board->currentlySwapping && Lumo::Time::Now() - start < 2) {
        Frames();
        furthest = std::max(furthest, blue->Position().x);
    }
    EXPECT_NEAR(Lumo::Time::Now() - start, 0.4, 0.02);
    EXPECT_NEAR(furthest, Centre(2, 1).x, 1e-4);
    EXPECT_EQ(blue->Position(), Centre(1, 1));
    EXPECT_EQ(yellow->Position(), Centre(2, 1));
    EXPECT_EQ(blue->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, 0);
}

TEST_F(BoardInputTest, OnlyTheFourNeighboursCanBeSwapped) {
    Build(OneMove);
    Lumo::Object* selected = At(1, 1);
    Press(1, 1);
    MoveTo(2, 2);  // diagonal
    EXPECT_FALSE(board->currentlySwapping);
    MoveTo(3, 1);  // two cells away
    EXPECT_FALSE(board->currentlySwapping);
    EXPECT_EQ(board->selectedTile, selected);
    MoveTo(2, 1);  // back onto a neighbour: the swap happens with no distance threshold
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(Lumo::Audio::PlayCount("Error"), 1);
}

TEST_F(BoardInputTest, IceAndBlocksCannotBeMovedButHoneyAndSyrupCan) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int fromX, fromY, toX, toY;
        bool swaps;
    };
    const std::vector<Case> cases = {
        {"candy on ice", {"R:i G B", "B Y G"}, 0, 0, 1, 0, false},
        {"onto ice", {"R G:i B", "B Y G"}, 0, 0, 1, 0, false},
        {"block picked", {"M G B", "B Y G"}, 0, 0, 1, 0, false},
        {"onto a block", {"R C B", "B Y G"}, 0, 0, 1, 0, false},
        {"honey and syrup", {"R:h G:S B", "B Y G"}, 0, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        Drag(c.fromX, c.fromY, c.toX, c.toY);
        EXPECT_EQ(board->currentlySwapping, c.swaps) << c.name;
        Settle();
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardInputTest, APressOnAnUnselectableTileKeepsTheEarlierSelection) {
    Build({"R G:i B", "B Y G"});
    Lumo::Object* red = At(0, 0);
    Press(0, 0);
    Release(0, 0);
    EXPECT_EQ(board->selectedTile, red);  // a release keeps the selection, shown pressed
    EXPECT_EQ(Triggers(red, "Unpressed"), 0);
    EXPECT_FALSE(board->drag);

    Press(1, 0);  // iced: nothing is selected, the red candy stays selected
    EXPECT_EQ(board->selectedTile, red);
    EXPECT_TRUE(board->drag);
    MoveTo(0, 1);  // a neighbour of the red candy: that earlier tile is swapped
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(Lumo::Audio::PlayCount("Error"), 1);
}

TEST_F(BoardInputTest, NoInputIsTakenWhileTheBoardIsBusy) {
    for (auto flag :
         {&GameBoard::currentlySwapping, &GameBoard::inputLocked, &GameBoard::currentlyAwarding}) {
        Build(OneMove);
        board->*flag = true;
        Drag(0, 1, 0, 0);
        EXPECT_EQ(board->selectedTile, nullptr);
        EXPECT_EQ(At(0, 1)->GetComponent<Candy>()->color, CandyColor::Red);
        EXPECT_EQ(board->currentLimit, 20);
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardInputTest, MovesNeverGoBelowZero) {
    Level level = BoardTesting::LevelFromRows(OneMove);
    level.limit = 0;
    Build(std::move(level));
    board->currentLimit = 0;
    Drag(0, 1, 0, 0);
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(board->currentLimit, 0);
}

TEST_F(BoardInputTest, ATimedLevelUsesNoMovesOnASwap) {
    Level level = BoardTesting::LevelFromRows(OneMove);
    level.limitType = LimitType::Time;
    level.limit = 60;
    Build(std::move(level));
    Drag(0, 1, 0, 0);
    EXPECT_TRUE(board->currentlySwapping);
    EXPECT_EQ(board->currentLimit, 60);
}

TEST_F(BoardInputTest, AColourBombAndACollectableSwapOnlyWhenThatMakesALine) {
    // Swapping the bomb right onto the cherry's cell puts the cherry between... nothing: no line.
    Build({"@ c G", "B Y G", "R R B"});
    Drag(0, 0, 1, 0);
    EXPECT_EQ(Lumo::Audio::PlayCount("Error"), 1);
    EXPECT_EQ(board->currentLimit, 20);
}

TEST_F(BoardInputTest, TwoColourBombsSwapAsACombo) {
    Build({"@ @ G", "B Y G", "R R B"});
    ASSERT_NE(board->comboDetector, nullptr);
    board->swapDirection = GameBoard::SwapDirection::Vertical;
    Lumo::Object* dragged = At(0, 0);
    Lumo::Object* onto = At(1, 0);
    Drag(0, 0, 1, 0);
    EXPECT_EQ(Lumo::Audio::PlayCount("Error"), 0);
    EXPECT_EQ(board->currentLimit, 19);
    EXPECT_EQ(board->swapDirection, GameBoard::SwapDirection::Vertical);  // a combo leaves it
    EXPECT_EQ(board->lastSelectedTile, dragged);
    EXPECT_EQ(board->lastSelectedTileX, 1);
    EXPECT_EQ(board->lastOtherSelectedTile, onto);
    EXPECT_EQ(board->lastOtherSelectedTileX, 0);
}

// Press, drag and release can reach the engine within one frame (a quick flick, a slow frame):
// the swap still happens.
TEST_F(BoardInputTest, AFlickWithinOneFrameStillSwaps) {
    Build(OneMove);
    Lumo::Object* red = At(0, 1);
    host->PointerDownAtWorld(Centre(0, 1));
    host->PointerMoveToWorld(Centre(0, 0));
    host->PointerUpAtWorld(Centre(0, 0));
    Frames(3);
    EXPECT_EQ(At(0, 0), red);
    EXPECT_EQ(board->currentLimit, 19);
}

// Tap to swap: a tap leaves the candy selected; the next tap decides what happens to it.
TEST_F(BoardInputTest, ATapSelectsAndTheNextTapSwapsDeselectsOrSelectsAnother) {
    struct Case {
        const char* name;
        int secondX, secondY;
        bool swaps;           // the two traded places (a valid swap, one move used)
        bool error;           // an invalid swap went there and back
        bool secondSelected;  // the second tap picked its own candy instead
    };
    const Case cases[] = {
        {"neighbour that makes a line", 0, 0, true, false, false},
        {"neighbour that makes none", 1, 1, false, true, false},
        {"the same candy again", 0, 1, false, false, false},
        {"a candy further away", 2, 2, false, false, true},
    };
    for (const Case& c : cases) {
        Build(OneMove);
        Lumo::Object* red = At(0, 1);
        Lumo::Object* second = At(c.secondX, c.secondY);
        red->GetComponent<Lumo::Animator>()->ClearHistory();  // pooled: it may have played before
        Press(0, 1);
        Release(0, 1);
        EXPECT_EQ(Triggers(red, "Pressed"), 1) << c.name;
        Press(c.secondX, c.secondY);
        Release(c.secondX, c.secondY);
        EXPECT_EQ(At(0, 1) != red, c.swaps) << c.name;
        EXPECT_EQ(board->currentLimit, c.swaps ? 19 : 20) << c.name;
        EXPECT_EQ(Lumo::Audio::PlayCount("Error"), c.error ? 1 : 0) << c.name;
        EXPECT_EQ(board->selectedTile, c.secondSelected ? second : nullptr) << c.name;
        EXPECT_EQ(Triggers(red, "Unpressed"), c.secondSelected || c.swaps || c.error || second == red ? 1 : 0)
            << c.name;
        Settle();
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}
