// A level played from the keyboard: the cursor, picking and swapping, the booster bar.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "common/Goal.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"

using namespace Fondant::Game;
using Common::BoosterType;
using Lumo::Key;

namespace {

// Swapping (1,2) up into (1,1) makes B B B along the second row; nothing else matches.
// clang-format off
const std::vector<std::string> OneMoveBoard = {
    "G O R Y B",
    "B Y B O G",
    "O B Y R G",
    "R Y O G O",
    "Y G R O R",
};
// clang-format on

}  // namespace

class KeyboardTest : public FlowFixture {
protected:
    void Keys(std::initializer_list<Key> keys) {
        for (const Key key : keys) {
            Lumo::Input::QueueKey(key);
            Frames();
        }
    }
    void OpenEndless(const std::vector<std::string>& rows) {
        Common::Level level = BoardTesting::LevelFromRows(rows);
        auto goal = std::make_unique<Common::ReachScoreGoal>();
        goal->score = 1000000;
        level.goals.push_back(std::move(goal));
        Open(std::move(level));
        Play();
    }
    int Cursor() const { return board->cursorCell; }
};

TEST_F(KeyboardTest, TheFirstKeyShowsTheCursorInTheMiddleAndArrowsMoveItWithinTheBoard) {
    OpenEndless(QuietBoard);
    EXPECT_FALSE(board->keyboardCursor->ActiveSelf());
    Keys({Key::Right});
    EXPECT_EQ(Cursor(), 2 + 2 * 5);
    EXPECT_TRUE(board->keyboardCursor->ActiveSelf());
    EXPECT_EQ(board->keyboardCursor->Position(), Centre(2, 2));
    Keys({Key::Up, Key::Up, Key::Up, Key::Left, Key::Left, Key::Left});
    EXPECT_EQ(Cursor(), 0);  // held at the edges
    Keys({Key::Right, Key::Down});
    EXPECT_EQ(board->keyboardCursor->Position(), Centre(1, 1));
}

TEST_F(KeyboardTest, SpacePicksAndAnArrowSwapsWithThatNeighbour) {
    OpenEndless(OneMoveBoard);
    Lumo::Object* blue = At(1, 2);
    Keys({Key::Space, Key::Left, Key::Space});  // cursor shown, on (1, 2), picked
    EXPECT_EQ(board->selectedTile, blue);
    Keys({Key::Up});
    EXPECT_EQ(At(1, 1), blue);
    EXPECT_EQ(board->currentLimit, 19);
    EXPECT_EQ(Cursor(), 1 + 1 * 5);  // the cursor went with the candy
    ASSERT_TRUE(Settle());

    // Enter picks too; Enter again lets go without a move.
    Keys({Key::Return});
    EXPECT_NE(board->selectedTile, nullptr);
    Keys({Key::Return});
    EXPECT_EQ(board->selectedTile, nullptr);
    EXPECT_EQ(board->currentLimit, 19);
}

TEST_F(KeyboardTest, BelowTheBoardTheArrowsReachTheBoosterBar) {
    SetStock(BoosterType::Lollipop, 1);
    SetStock(BoosterType::Bomb, 1);
    OpenEndless(QuietBoard);
    Keys({Key::Down, Key::Down, Key::Down});  // shown at (2, 2), then to the bottom row
    EXPECT_EQ(board->barFocus, -1);
    Keys({Key::Down});
    EXPECT_EQ(board->barFocus, 0);
    EXPECT_FALSE(board->keyboardCursor->ActiveSelf());
    EXPECT_FLOAT_EQ(Button(BoosterType::Lollipop)->GetObject()->LocalScale().x, 1.15f);
    Keys({Key::Right, Key::Left, Key::Left});
    EXPECT_EQ(board->barFocus, 0);
    Keys({Key::Right, Key::Return});
    EXPECT_TRUE(scene->boosterMode);
    EXPECT_EQ(scene->currentBoosterButton, Button(BoosterType::Bomb));
    EXPECT_EQ(board->barFocus, -1);  // back on the board to place it
    EXPECT_FLOAT_EQ(Button(BoosterType::Bomb)->GetObject()->LocalScale().x, 1.0f);

    // Escape leaves booster mode with the stock (and pauses: Escape again plays on); the
    // lollipop then lands where Space says.
    Keys({Key::Escape});
    EXPECT_FALSE(scene->boosterMode);
    EXPECT_EQ(Stock(BoosterType::Bomb), 1);
    Keys({Key::Escape});
    Frames(30);
    ASSERT_FALSE(scene->HasOpenPopup());
    Keys({Key::Down, Key::Return});
    EXPECT_TRUE(scene->boosterMode);
    Keys({Key::Up, Key::Space});
    EXPECT_FALSE(scene->boosterMode);
    EXPECT_EQ(Stock(BoosterType::Lollipop), 0);
    EXPECT_EQ(At(2, 3), nullptr);
    EXPECT_EQ(board->currentLimit, 20);
}

TEST_F(KeyboardTest, TheSwitchIsAPickAndAnArrow) {
    SetStock(BoosterType::Switch, 1);
    OpenEndless(QuietBoard);
    Lumo::Object* centre = At(2, 2);
    Lumo::Object* right = At(3, 2);
    Button(BoosterType::Switch)->OnButtonPressed();
    Keys({Key::Space, Key::Space, Key::Right});
    host->RunFor(0.3);
    EXPECT_EQ(At(3, 2), centre);
    EXPECT_EQ(At(2, 2), right);
    EXPECT_EQ(Stock(BoosterType::Switch), 0);
    EXPECT_FALSE(scene->boosterMode);
}

// From the goals to the end screen without a pointer: Enter starts the level, and on a popup
// the arrows or Tab move the focus over its buttons and Enter presses the focused one.
TEST_F(KeyboardTest, PopupsAreOperatedFromTheKeyboardToo) {
    Common::Level level = BoardTesting::LevelFromRows(QuietBoard);
    auto goal = std::make_unique<Common::ReachScoreGoal>();
    goal->score = 1000000;
    level.goals.push_back(std::move(goal));
    Open(std::move(level));
    Keys({Key::Return});
    Frames(30);
    ASSERT_TRUE(scene->gameStarted);

    board->currentLimit = 0;
    scene->CheckEndGame();
    host->RunFor(0.8);
    ASSERT_EQ(OpenPopup(), Popups::NoMovesOrTimePopup::Name);
    Lumo::Object* popup = scene->TopmostPopup() ? scene->TopmostPopup()->GetObject() : nullptr;
    ASSERT_NE(popup, nullptr);
    const auto focused = [popup] {
        std::vector<std::string> names;
        for (auto* button : popup->GetComponentsInChildren<Lumo::UI::Button>()) {
            if (button->GetObject()->LocalScale().x > 1) {
                names.push_back(button->GetObject()->Name());
            }
        }
        return names;
    };
    Frames();
    ASSERT_EQ(focused().size(), 1u);
    for (int i = 0; i < 4 && focused() != std::vector<std::string>{"Exit"}; ++i) {
        Keys({Key::Tab});
        ASSERT_EQ(focused().size(), 1u);
    }
    ASSERT_EQ(focused(), std::vector<std::string>{"Exit"});
    Keys({Key::Return});
    Frames(30);
    EXPECT_EQ(OpenPopup(), Popups::LosePopup::Name);
}
