/*
 * Checks which combo a pair of tiles forms and what that combo removes, on boards written as text:
 * a letter is a candy's colour, - and | mark stripes, * a wrapped candy, @ a colour bomb and . an
 * empty cell. Most tests build a board, resolve the combo directly and compare the rows before any
 * frame runs, so the gaps are still open. Cells are column first, then row, counted from the top
 * left. One test goes through a real drag, and one lets time pass until delayed effects have
 * fired.
 */
#include <typeinfo>

#include "MatchTestSupport.h"
#include "combos/ColorBombWithCandyCombo.h"
#include "combos/ColorBombWithStripedCandyCombo.h"
#include "combos/ColorBombWithWrappedCandyCombo.h"
#include "combos/TwoColorBombCombo.h"
#include "combos/TwoStripedCandyCombo.h"
#include "combos/TwoWrappedCandyCombo.h"
#include "combos/WrappedWithStripedCandyCombo.h"

using namespace Fondant::Game::Common;
using MatchTesting::CountToken;
using Strings = std::vector<std::string>;
using Cell = std::pair<int, int>;

// Both helpers work on the tiles as they stand, without a swap, so a test places the pair where it
// would be after one.
class ComboTest : public BoardFixture {
protected:
    std::unique_ptr<Combo> ComboOf(Cell a, Cell b) const {
        return board->comboDetector->GetCombo(GameBoard::TileOf(At(a.first, a.second)),
                                              GameBoard::TileOf(At(b.first, b.second)));
    }

    // tileB is the tile that was dragged and now stands in the combo's centre.
    void Resolve(Cell a, Cell centre) {
        // The detector's choice is resolved, not a combo built by hand, so a wrong choice shows up
        // here as a wrong board.
        auto combo = ComboOf(a, centre);
        ASSERT_NE(combo, nullptr);
        combo->Resolve(*board, board->tiles, *board->fxPool);
    }
};

TEST_F(ComboTest, TheFirstMatchingRowOfTheTableDecidesTheCombo) {
    // 0 @, 1 @, 2 R*, 3 B*, 4 R-, 5 G|, 6 R, 7 M, 8 c
    Build({"@ @ R* B* R- G| R M c"});
    struct Case {
        int a;
        int b;
        const std::type_info* combo;  // null: no combo
    };
    // Several pairs come in both orders, since the order must not change the kind of combo. The
    // last six form none: two plain candies, a special candy with a plain one, and a bomb or
    // stripe with a block or collectable.
    const Case cases[] = {
        {0, 1, &typeid(TwoColorBombCombo)},
        {0, 2, &typeid(ColorBombWithWrappedCandyCombo)},
        {2, 0, &typeid(ColorBombWithWrappedCandyCombo)},
        {4, 1, &typeid(ColorBombWithStripedCandyCombo)},
        {0, 6, &typeid(ColorBombWithCandyCombo)},
        {6, 0, &typeid(ColorBombWithCandyCombo)},
        {2, 3, &typeid(TwoWrappedCandyCombo)},
        {2, 5, &typeid(WrappedWithStripedCandyCombo)},
        {4, 3, &typeid(WrappedWithStripedCandyCombo)},
        {4, 5, &typeid(TwoStripedCandyCombo)},
        {6, 6, nullptr},
        {4, 6, nullptr},
        {2, 6, nullptr},
        {0, 7, nullptr},
        {0, 8, nullptr},
        {4, 7, nullptr},
    };
    for (const Case& c : cases) {
        auto combo = ComboOf({c.a, 0}, {c.b, 0});
        if (!c.combo) {
            EXPECT_EQ(combo, nullptr) << c.a << " with " << c.b;
            continue;
        }
        ASSERT_NE(combo, nullptr) << c.a << " with " << c.b;
        // typeid on the object gives its exact class, so a combo of a related class would not
        // pass.
        EXPECT_EQ(typeid(*combo), *c.combo) << c.a << " with " << c.b;
        // The tiles keep the order they were asked in, even when the table lists the kinds the
        // other way round; the centre depends on it.
        EXPECT_EQ(combo->tileA.Get(), GameBoard::TileOf(At(c.a, 0)));
        EXPECT_EQ(combo->tileB.Get(), GameBoard::TileOf(At(c.b, 0)));
    }
}

TEST_F(ComboTest, LineCombosClearRowsAndColumnsThroughTheCentreWithoutChains) {
    // The x and y only hold places in the middle row, which each case rewrites with its own pair
    // before building.
    const Strings base = {
        "B G O B G",  //
        "G O B O B",  //
        "O B x y O",  //
        "B O G B G",  //
        "G B O G B",
    };
    struct Case {
        const char* what;
        const char* centre;  // at (2, 2)
        const char* other;   // at (3, 2)
        Strings after;
        int lineSounds;  // the combo's own, plus one per stripe taken
    };
    // Lines are counted from the centre (2, 2): three rows means rows 1 to 3. Two stripes give 1 +
    // 2 = 3 sounds, while a wrapped and a striped candy give 1 + 1 = 2.
    const Case cases[] = {
        {"two horizontal stripes: three rows",
         "R-",
         "G-",
         {"B G O B G", ". . . . .", ". . . . .", ". . . . .", "G B O G B"},
         3},
        {"two vertical stripes: three columns",
         "R|",
         "G|",
         {"B . . . G", "G . . . B", "O . . . O", "B . . . G", "G . . . B"},
         3},
        {"a horizontal and a vertical stripe: a row and a column",
         "R-",
         "G|",
         {"B G . B G", "G O . O B", ". . . . .", "B O . B G", "G B . G B"},
         3},
        {"a wrapped and a striped candy: three rows and three columns",
         "R*",
         "G-",
         {"B . . . G", ". . . . .", ". . . . .", ". . . . .", "G . . . B"},
         2},
    };
    for (const Case& c : cases) {
        Strings rows = base;
        rows[2] = std::string("O B ") + c.centre + " " + c.other + " O";
        Build(rows);
        Resolve({3, 2}, {2, 2});
        EXPECT_EQ(Rows(), c.after) << c.what;
        EXPECT_EQ(Lumo::Audio::PlayCount("LineVerticalHorizontal"), c.lineSounds) << c.what;
        EXPECT_TRUE(board->inputLocked) << c.what << ": the fall starts at once";
    }
}

TEST_F(ComboTest, ASwapOfTwoStripesCentresOnTheCellDraggedOnto) {
    Build({
        "B G O B G",   //
        "G O R- O B",  //
        "O B G- G O",  //
        "B O G B G",   //
        "G B O G B",
    });
    const int moves = board->currentLimit;
    // The stripe from row 2 is dragged up to row 1, so rows 0 to 2 go. Centred on the starting
    // cell, rows 1 to 3 would go instead.
    Drag(2, 2, 2, 1);
    // Waits just until the swap is over, so that the rows are read before new candies fall into
    // the gaps.
    ASSERT_TRUE(host->RunUntil([this] { return !board->currentlySwapping; }, 2));
    EXPECT_EQ(Rows(), (Strings{". . . . .", ". . . . .", ". . . . .", "B O G B G", "G B O G B"}));
    // The whole combo costs one move, however many tiles it clears.
    EXPECT_EQ(board->currentLimit, moves - 1);
}

TEST_F(ComboTest, TwoWrappedCandiesClearTheFiveByFiveSquareButLeaveWhatMustStay) {
    Build({
        "B G O B G O B",    //
        "G B- B O B O G",   //
        "O B G U G B O",    //
        "B O G R* G* O B",  //
        "G B O G c G O",    //
        "O G B O G B G",    //
        "B O G B O G B",
    });
    // Around (3, 3) the square covers columns 1 to 5 and rows 1 to 5. U and c stay in place inside
    // it. The stripe at (1, 1) is taken without firing, or the G at either end of row 1 would be
    // gone too.
    Resolve({4, 3}, {3, 3});
    EXPECT_EQ(Rows(), (Strings{"B G O B G O B",  //
                               "G . . . . . G",  //
                               "O . . U . . O",  //
                               "B . . . . . B",  //
                               "G . . . c . O",  //
                               "O . . . . . G",  //
                               "B O G B O G B"}));
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyWrap"), 3);  // both candies' own effects, then the combo's
    EXPECT_EQ(MatchTesting::ActiveCount(board->fxPool->wrappedExplosionPool), 3);
}

TEST_F(ComboTest, AColourBombWithACandyTakesEveryCandyOfThatColourWithoutSettingThemOff) {
    Build({
        "R B R- G",  //
        "G @ R O",   //
        "R* O B R",
    });
    // The bomb stands in the centre and red is the colour taken. B and G beside the red stripe in
    // the top row survive, as do the neighbours of the wrapped candy, which shows that neither
    // went off.
    Resolve({2, 1}, {1, 1});
    EXPECT_EQ(Rows(), (Strings{". B . G", "G . . O", ". O B ."}));
    // Two reds in the top row, one in the middle and two at the bottom; the specials count like
    // plain candies.
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 5);
    EXPECT_TRUE(board->inputLocked);
}

TEST_F(ComboTest, TwoColourBombsClearEveryCandyAndBombButNoBlockOrCollectable) {
    Build({
        "R @ M G",   //
        "B- @ c O",  //
        "U G* C B",
    });
    // Special candies go with the rest, while M, c, U and C keep their cells.
    Resolve({1, 0}, {1, 1});
    EXPECT_EQ(Rows(), (Strings{". . M .", ". . c .", "U . C ."}));
    EXPECT_TRUE(board->inputLocked);
}

TEST_F(ComboTest, AColourBombTurnsEveryCandyOfTheSpecialsColourIntoOneThatFiresLater) {
    struct Case {
        const char* special;
        // A striped result may point either way, so both tokens are accepted and their counts
        // added.
        std::vector<std::string> madeTokens;
    };
    for (const Case& c : {Case{"B-", {"B-", "B|"}}, Case{"B*", {"B*"}}}) {
        Build({
            "B G O G",                               //
            std::string("O @ ") + c.special + " O",  //
            "G O G B",                               //
            "O B O G",
        });
        Resolve({2, 1}, {1, 1});
        int made = 0;
        for (const std::string& token : c.madeTokens) {
            made += CountToken(Rows(), token);
        }
        // Three plain blues, at (0, 0), (3, 2) and (1, 3), plus the special candy itself.
        EXPECT_EQ(made, 4) << c.special << ": every blue candy became one";
        EXPECT_EQ(BoardTesting::TokenOf(*board, 1, 1), ".") << "the bomb is gone";
        EXPECT_TRUE(board->inputLocked) << "no swap while the new candies wait to fire";

        // The two runs bracket the delay: after 1.4 seconds all four still wait, after 1.6 all
        // have fired.
        host->RunFor(1.4);
        made = 0;
        for (const std::string& token : c.madeTokens) {
            made += CountToken(Rows(), token);
        }
        EXPECT_EQ(made, 4) << c.special << ": still waiting";

        host->RunFor(0.2);
        for (const std::string& token : c.madeTokens) {
            EXPECT_EQ(CountToken(Rows(), token), 0) << c.special << ": all of them fired";
        }
        EXPECT_TRUE(board->inputLocked);
        // Four blues counted twice make 8. It is a lower bound, so further blues collected by then
        // do not fail the test.
        EXPECT_GE(board->gameState.collectedCandies[CandyColor::Blue], 8)
            << "each blue counts as it goes and again as it fires";
        // The lock has to end by itself; a board left locked after the delayed effects would take
        // no more moves.
        EXPECT_TRUE(Settle()) << c.special << ": the fall after them releases the board";
    }
}
