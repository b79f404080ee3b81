/*
 * Plays the four in-game boosters from button to board: a button with stock enters booster mode, a
 * press on the board spends one booster, and a button without stock opens the shop. Scene, board,
 * button and stock must agree after each step, so the tests check them together. Stock and coins
 * are set through the fixture, then a level is opened and played, and the host runs the frames in
 * which fades, swaps and falling tiles happen. Throughout, a booster costs stock but no move.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "common/Goal.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "popups/BuyBoostersPopup.h"
#include "ui/BoosterOverlay.h"

using namespace Fondant::Game;
using Common::BoosterType;

namespace {

// A null entry in tiles is an empty cell. The count is meaningful right after a booster strikes,
// before new tiles fill the gaps.
int EmptyCells(const Common::GameBoard& board) {
    int empty = 0;
    for (const Lumo::Object* tile : board.tiles) {
        empty += tile ? 0 : 1;
    }
    return empty;
}

struct ButtonCase {
    BoosterType type;
    const char* instruction;
};

}  // namespace

class BoosterButtonTest : public FlowFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(BoosterButtonTest, StockEntersBoosterModeWithItsInstructionAndZeroOpensTheShop) {
    const ButtonCase c = GetParam();
    // Set before the level opens, so the button already shows 2 when the scene appears.
    SetStock(c.type, 2);
    Open(QuietBoard);
    Play();
    UI::BuyBoosterButton* button = Button(c.type);
    ASSERT_TRUE(button->amountGroup->ActiveSelf());
    EXPECT_FALSE(button->moreGroup->ActiveSelf());
    EXPECT_EQ(button->amountText->text, "2");

    button->OnButtonPressed();
    EXPECT_TRUE(scene->boosterMode);
    EXPECT_EQ(scene->currentBoosterButton, button);
    EXPECT_EQ(scene->ingameBoosterText->text, c.instruction);
    // The overlay fades in over 0.4 s and only then takes touches.
    host->RunFor(0.2);
    auto* group = scene->ingameBoosterPanel->GetObject()->GetComponent<Lumo::UI::CanvasGroup>();
    // Halfway through the 0.4 s fade alpha is somewhere near 0.5; the wide bounds leave room for
    // frame rounding and for the curve of the fade.
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    EXPECT_FALSE(group->blocksRaycasts);
    // Together with the 0.2 s above this makes 0.45 s, just past the end of the fade.
    host->RunFor(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts);

    scene->DisableBoosterMode();
    // The fade out is shorter than the fade in and is over within this time.
    host->RunFor(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);

    // With no stock left the button offers the shop instead.
    SetStock(c.type, 0);
    // Both the stored stock and the button's own display are set to zero, so the press below finds
    // no stock whichever of the two it goes by.
    button->UpdateAmount(0);
    EXPECT_FALSE(button->amountGroup->ActiveSelf());
    EXPECT_TRUE(button->moreGroup->ActiveSelf());
    button->OnButtonPressed();
    EXPECT_FALSE(scene->boosterMode);
    EXPECT_EQ(OpenPopup(), Popups::BuyBoostersPopup::Name);
    ASSERT_NE(Find<Popups::BuyBoostersPopup>(), nullptr);
    // The popup keeps the button that opened it, which lets a purchase update that button.
    EXPECT_EQ(Find<Popups::BuyBoostersPopup>()->Button(), button);
}

INSTANTIATE_TEST_SUITE_P(
    EachBooster, BoosterButtonTest,
    ::testing::Values(ButtonCase{BoosterType::Lollipop, "Select a tile for the lollipop:"},
                      ButtonCase{BoosterType::Bomb, "Select a tile for the bomb:"},
                      ButtonCase{BoosterType::Switch, "Swap two tiles:"},
                      ButtonCase{BoosterType::ColorBomb, "Select a tile for the color bomb:"}));

TEST_F(FlowFixture, BoosterButtonsDoNothingDuringTheAward) {
    SetStock(BoosterType::Bomb, 2);
    SetStock(BoosterType::Lollipop, 0);
    Open(QuietBoard);
    Play();
    // Set by hand in place of a real award. One button has stock and the other has none, so both
    // outcomes of a press, booster mode and the shop, are shown to be blocked.
    board->currentlyAwarding = true;
    Button(BoosterType::Bomb)->OnButtonPressed();
    Button(BoosterType::Lollipop)->OnButtonPressed();
    EXPECT_FALSE(scene->boosterMode);
    // An empty name means that no popup is open.
    EXPECT_EQ(OpenPopup(), "");
}

TEST_F(FlowFixture, LevelWithoutTheSwitchShowsThreeButtons) {
    Level level = BoardTesting::LevelFromRows(QuietBoard);
    // Availability belongs to the level: the button of a booster that is switched off is hidden,
    // and the other three stay.
    level.availableBoosters[BoosterType::Switch] = false;
    Open(std::move(level));
    EXPECT_TRUE(Button(BoosterType::Lollipop)->GetObject()->ActiveSelf());
    EXPECT_TRUE(Button(BoosterType::Bomb)->GetObject()->ActiveSelf());
    EXPECT_FALSE(Button(BoosterType::Switch)->GetObject()->ActiveSelf());
    EXPECT_TRUE(Button(BoosterType::ColorBomb)->GetObject()->ActiveSelf());
}

TEST_F(FlowFixture, BuyingABoosterWithExactlyEnoughCoinsFillsTheButton) {
    Open(QuietBoard);
    Play();
    SetStock(BoosterType::Bomb, 0);
    UI::BuyBoosterButton* button = Button(BoosterType::Bomb);
    button->OnButtonPressed();
    auto* shop = Find<Popups::BuyBoostersPopup>();
    ASSERT_NE(shop, nullptr);

    // One coin short of the price: nothing is bought and the stock stays at zero.
    SetCoins(manager->gameConfig.ingameBoosterCost.at(BoosterType::Bomb) - 1);
    EXPECT_EQ(shop->Buy(), Common::CoinSinkResult::NeedsCoins);
    EXPECT_EQ(Stock(BoosterType::Bomb), 0);
    // Gives the closing popup its frames to go away. The old shop pointer must not be used after
    // this, which is why the popup is looked up again below.
    Frames();

    // The shop closed itself; open it again and pay the exact price.
    button->OnButtonPressed();
    shop = Find<Popups::BuyBoostersPopup>();
    ASSERT_NE(shop, nullptr);
    SetCoins(manager->gameConfig.ingameBoosterCost.at(BoosterType::Bomb));
    EXPECT_EQ(shop->Buy(), Common::CoinSinkResult::Bought);
    // Price and pack size are read from the configuration, so the test still holds when those
    // values change.
    const int pack = manager->gameConfig.ingameBoosterAmount.at(BoosterType::Bomb);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Stock(BoosterType::Bomb), pack);
    // The button is updated by the purchase itself, before any further frame runs.
    EXPECT_EQ(button->amountText->text, std::to_string(pack));
    EXPECT_TRUE(button->amountGroup->ActiveSelf());
    Frames();
    EXPECT_EQ(OpenPopup(), "");
}

// ---- Placing a booster through the pointer ----

struct PlacementCase {
    const char* name;
    BoosterType type;
    std::vector<std::string> rows;
    // Column and row, both from 0, with row 0 at the top as in the rows above.
    int x, y;                            // the press
    // Counts the gaps before anything falls, so a tile that turns into another one is not counted.
    int emptiedCells;                    // cells left empty on the frame of the press
    bool used;                           // the stock went down and booster mode ended
    std::vector<std::string> rowsAfter;  // the board on that frame; empty: not checked
};
// Prints the case by its name in GoogleTest's messages; the struct has no output operator of its
// own.
inline void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class BoosterPlacementTest : public FlowFixture, public ::testing::WithParamInterface<PlacementCase> {};

// The effect comes with the press and not with the release, so the cells are checked while the
// pointer is still down. A refused target keeps the stock and leaves booster mode on, so the
// player can choose another tile.
TEST_P(BoosterPlacementTest, TakesTheRightCellsAndStockButNoMove) {
    const PlacementCase& c = GetParam();
    SetStock(c.type, 2);
    Open(c.rows);
    Play();
    // Kept for the check at the end: the number of moves left must be the same after the board has
    // settled.
    const int moves = board->currentLimit;
    Button(c.type)->OnButtonPressed();
    ASSERT_TRUE(scene->boosterMode);

    host->PointerDownAtWorld(Centre(c.x, c.y));
    Frames();
    EXPECT_EQ(EmptyCells(*board), c.emptiedCells);
    if (!c.rowsAfter.empty()) {
        EXPECT_EQ(Rows(), c.rowsAfter);
    }
    EXPECT_EQ(scene->boosterMode, !c.used);
    EXPECT_EQ(Stock(c.type), c.used ? 1 : 2);
    EXPECT_EQ(Button(c.type)->amountText->text, c.used ? "1" : "2");
    host->PointerUpAtWorld(Centre(c.x, c.y));
    // Tiles fall and may form new lines, so the move count is compared once all of that is over.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(board->currentLimit, moves);
}

// The bomb takes the 3 by 3 square around the press, cut off at the border: 4 cells in a corner, 6
// on an edge, 9 in the middle. At (1, 0) the square has 6 cells, but U and c stay, which leaves 4
// empty. The color bomb replaces the pressed tile; on the striped Y- that candy first clears its
// row, so 4 of the 5 cells are empty and the middle one holds @.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoosterPlacementTest,
    ::testing::Values(
        PlacementCase{"LollipopTakesOneTile", BoosterType::Lollipop, QuietBoard, 2, 2, 1, true, {}},
        PlacementCase{"BombOnACornerTakesFour",
                      BoosterType::Bomb,
                      QuietBoard,
                      0,
                      0,
                      4,
                      true,
                      {". . O R Y", ". . R Y B", "O R Y B G", "R Y B G O", "Y B G O R"}},
        PlacementCase{"BombOnAnEdgeTakesSix", BoosterType::Bomb, QuietBoard, 2, 4, 6, true, {}},
        PlacementCase{"BombInTheMiddleTakesNine", BoosterType::Bomb, QuietBoard, 2, 2, 9, true, {}},
        PlacementCase{"BombLeavesTilesThatCannotBreak",
                      BoosterType::Bomb,
                      {"B G O R Y", "G U c Y B", "O R Y B G", "R Y B G O", "Y B G O R"},
                      1,
                      0,
                      4,
                      true,
                      {". . . R Y", ". U c Y B", "O R Y B G", "R Y B G O", "Y B G O R"}},
        PlacementCase{"BombCanGoOnAMarshmallow",
                      BoosterType::Bomb,
                      {"M G O R Y", "G O R Y B", "O R Y B G", "R Y B G O", "Y B G O R"},
                      0,
                      0,
                      4,
                      true,
                      {}},
        PlacementCase{"BombCannotGoOnAnUnbreakableBlock",
                      BoosterType::Bomb,
                      {"B G O R Y", "G U R Y B", "O R Y B G", "R Y B G O", "Y B G O R"},
                      1,
                      1,
                      0,
                      false,
                      {}},
        PlacementCase{"LollipopCannotGoOnACollectable",
                      BoosterType::Lollipop,
                      {"B G O R Y", "G c R Y B", "O R Y B G", "R Y B G O", "Y B G O R"},
                      1,
                      1,
                      0,
                      false,
                      {}},
        PlacementCase{"ColorBombOnAStripedCandyFiresItAndLeavesABomb",
                      BoosterType::ColorBomb,
                      {"B G O R Y", "G O R Y B", "O R Y- B G", "R Y B G O", "Y B G O R"},
                      2,
                      2,
                      4,
                      true,
                      {"B G O R Y", "G O R Y B", ". . @ . .", "R Y B G O", "Y B G O R"}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, PressOffTheBoardLeavesBoosterModeWithTheStock) {
    SetStock(BoosterType::Lollipop, 2);
    Open(QuietBoard);
    Play();
    Button(BoosterType::Lollipop)->OnButtonPressed();
    // The top of the screen is the HUD, far from any tile.
    host->PointerDown({540, 1880});
    Frames();
    host->PointerUp({540, 1880});
    Frames();
    // A press that hits no tile cancels the booster: the mode ends, yet neither stock nor board
    // changes.
    EXPECT_FALSE(scene->boosterMode);
    EXPECT_EQ(Stock(BoosterType::Lollipop), 2);
    EXPECT_EQ(EmptyCells(*board), 0);
}

// ---- The switch ----

struct SwitchCase {
    const char* name;
    // The cell dragged to; each drag starts at (1, 1).
    int toX, toY;
    // False for a target that is not directly beside the start, in which case nothing may change.
    bool performed;
};
inline void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchBoosterTest : public FlowFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchBoosterTest, SwapsOrthogonalNeighboursEvenWithoutAMatch) {
    const SwitchCase& c = GetParam();
    SetStock(BoosterType::Switch, 2);
    Open(QuietBoard);
    Play();
    const std::vector<std::string> before = Rows();
    // The objects themselves are kept, so the check shows that these two tiles changed places and
    // not merely that the colours look right.
    Lumo::Object* first = At(1, 1);
    Lumo::Object* second = At(c.toX, c.toY);
    Button(BoosterType::Switch)->OnButtonPressed();
    Drag(1, 1, c.toX, c.toY);
    // Longer than the 0.25 s the swap takes to animate.
    host->RunFor(0.3);

    if (c.performed) {
        EXPECT_EQ(At(c.toX, c.toY), first);
        EXPECT_EQ(At(1, 1), second);
        // A tile stores its own cell as well, and this must agree with its place in the board
        // after the swap.
        EXPECT_EQ(Common::GameBoard::TileOf(first)->x, c.toX);
        EXPECT_EQ(Common::GameBoard::TileOf(first)->y, c.toY);
        EXPECT_EQ(Stock(BoosterType::Switch), 1);
        EXPECT_FALSE(scene->boosterMode);
    } else {
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Stock(BoosterType::Switch), 2);
        // A drag that cannot be performed does not end the mode, so the player may try again.
        EXPECT_TRUE(scene->boosterMode);
    }
    // The level starts with 20 moves, and neither a performed nor a refused switch uses one.
    EXPECT_EQ(board->currentLimit, 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchBoosterTest,
                         ::testing::Values(SwitchCase{"Right", 2, 1, true}, SwitchCase{"Below", 1, 2, true},
                                           SwitchCase{"Diagonal", 2, 2, false},
                                           SwitchCase{"TwoAway", 3, 1, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FlowFixture, SwitchThatMakesALineResolvesIt) {
    // A single switch in stock, so that using it also turns the button into the shop offer.
    SetStock(BoosterType::Switch, 1);
    // Moving the blue at (3, 0) left completes B B B along the top.
    Open({"B B G B Y", "G O R Y O", "O R Y P G", "R Y B G O", "Y B G O R"}, "BGOPRY");
    Play();
    Button(BoosterType::Switch)->OnButtonPressed();
    Drag(3, 0, 2, 0);
    host->RunFor(0.3);
    EXPECT_EQ(Stock(BoosterType::Switch), 0);
    EXPECT_EQ(Button(BoosterType::Switch)->moreGroup->ActiveSelf(), true);
    EXPECT_TRUE(board->inputLocked);  // the line is resolving
    ASSERT_TRUE(Settle());
    // Even a switch whose line is resolved like a normal match costs no move.
    EXPECT_EQ(board->currentLimit, 20);
}

TEST_F(FlowFixture, BoosterWaitsForASettledBoardButCanStillBeCancelled) {
    SetStock(BoosterType::Lollipop, 2);
    Level level = BoardTesting::LevelFromRows(QuietBoard);
    // A goal this board never meets, so that the level goes on after the first booster.
    auto goal = std::make_unique<Common::ReachScoreGoal>();
    // The score is set before the goal is moved into the level, because the move leaves this
    // pointer empty.
    goal->score = 1000000;
    level.goals.push_back(std::move(goal));
    Open(std::move(level));
    Play();
    Button(BoosterType::Lollipop)->OnButtonPressed();
    // The lock is set by hand to stand for a busy board, with no need to time a real one.
    board->inputLocked = true;  // a move is still resolving
    // The tap on a tile is ignored: it neither spends the booster nor cancels the mode.
    Tap(2, 2);
    EXPECT_TRUE(scene->boosterMode);
    EXPECT_EQ(Stock(BoosterType::Lollipop), 2);
    EXPECT_EQ(EmptyCells(*board), 0);

    board->inputLocked = false;
    // Press and release are kept apart here, so the gap at (2, 2) can be seen before tiles fall
    // into it.
    host->PointerDownAtWorld(Centre(2, 2));
    Frames();
    EXPECT_FALSE(scene->boosterMode);
    EXPECT_EQ(Stock(BoosterType::Lollipop), 1);
    EXPECT_EQ(At(2, 2), nullptr);
    host->PointerUpAtWorld(Centre(2, 2));
    ASSERT_TRUE(Settle());

    // A press off the board leaves booster mode even on a busy board.
    Button(BoosterType::Lollipop)->OnButtonPressed();
    board->inputLocked = true;
    host->PointerDown({540, 1880});
    Frames();
    EXPECT_FALSE(scene->boosterMode);
    // Released again because this test set the lock itself and no move is there to clear it.
    board->inputLocked = false;
}

TEST_F(FlowFixture, TappingABoosterButtonOnScreenEntersBoosterModeAndTheBoardTakesTheNextPress) {
    SetStock(BoosterType::Bomb, 1);
    Open(QuietBoard);
    Play();
    auto* rect = Button(BoosterType::Bomb)->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    // The press goes through the screen position of the button, so this also covers finding the
    // button under the pointer, which calling OnButtonPressed directly skips.
    const Lumo::Vec2 centre = rect->ScreenRect().Center();
    host->PointerDown(centre);
    Frames();
    host->PointerUp(centre);
    Frames();
    // An ASSERT, because without booster mode the press on the board below would be an ordinary
    // one.
    ASSERT_TRUE(scene->boosterMode);
    EXPECT_EQ(scene->currentBoosterButton, Button(BoosterType::Bomb));

    host->PointerDownAtWorld(Centre(0, 0));
    Frames();
    EXPECT_EQ(Stock(BoosterType::Bomb), 0);
    EXPECT_TRUE(Button(BoosterType::Bomb)->moreGroup->ActiveSelf());
    EXPECT_FALSE(scene->boosterMode);
}

// A second drag while the first switch still animates is not a second switch.
TEST_F(FlowFixture, TheSwitchSwapsOncePerUse) {
    // Far more than one in stock, so a second use would be possible and would show as 3 instead of
    // 4.
    SetStock(BoosterType::Switch, 5);
    Open(QuietBoard);
    Play();
    Lumo::Object* first = At(1, 1);
    Lumo::Object* second = At(2, 1);
    Button(BoosterType::Switch)->OnButtonPressed();
    Drag(1, 1, 2, 1);
    Drag(1, 2, 2, 2);  // 0.05 s after the first, inside its 0.25 s animation
    host->RunFor(0.3);
    EXPECT_EQ(At(2, 1), first);
    EXPECT_EQ(At(1, 1), second);
    // Row 2 holds the two tiles of the second drag; had they been swapped, it would read "O Y R B
    // G".
    EXPECT_EQ(Rows()[2], "O R Y B G");
    EXPECT_EQ(Stock(BoosterType::Switch), 4);
    ASSERT_TRUE(Settle());
    // Checked again after settling, in case the second drag were carried out late.
    EXPECT_EQ(Stock(BoosterType::Switch), 4);
}

TEST_F(FlowFixture, TheSwitchTakesTwoTapsToo) {
    SetStock(BoosterType::Switch, 2);
    Open(QuietBoard);
    Play();
    Lumo::Object* first = At(1, 1);
    Lumo::Object* second = At(1, 2);
    Button(BoosterType::Switch)->OnButtonPressed();
    Tap(1, 1);
    // The first tap only picks a tile: the mode stays on until a second tap names its neighbour.
    EXPECT_TRUE(scene->boosterMode);
    Tap(1, 2);
    host->RunFor(0.3);
    EXPECT_EQ(At(1, 2), first);
    EXPECT_EQ(At(1, 1), second);
    // The two taps together count as one use, just like a drag.
    EXPECT_EQ(Stock(BoosterType::Switch), 1);
    EXPECT_FALSE(scene->boosterMode);
}
