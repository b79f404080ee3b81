// The search strategy: its model of the rules does what the board does on small boards, and
// it wins more often than greedy where looking ahead matters.
#include <gtest/gtest.h>

#include "BoardModel.h"
#include "BoardView.h"
#include "Estimate.h"
#include "SearchStrategy.h"
#include "common/Level.h"

using namespace Fondant::Bot;
using namespace Fondant::Game::Common;

namespace {

CellView Candy(int color, ElementType element = ElementType::None) {
    CellView c;
    c.kind = CellKind::Candy;
    c.color = static_cast<int8_t>(color);
    c.destructable = true;
    c.element = element;
    return c;
}

CellView Block(SpecialBlockType type) {
    CellView c;
    c.kind = CellKind::Block;
    c.block = type;
    c.destructable = type != SpecialBlockType::Unbreakable;
    return c;
}

// A board written row by row: digits are candy colours, C chocolate, U unbreakable, H a colour-0
// candy on honey, F a collectable.
BoardView Board(int width, const std::vector<std::string>& rows) {
    BoardView view;
    view.width = width;
    view.height = static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            if (c == 'C') {
                view.cells.push_back(Block(SpecialBlockType::Chocolate));
            } else if (c == 'U') {
                view.cells.push_back(Block(SpecialBlockType::Unbreakable));
            } else if (c == 'H') {
                view.cells.push_back(Candy(0, ElementType::Honey));
            } else if (c == 'F') {
                CellView fruit;
                fruit.kind = CellKind::Collectable;
                view.cells.push_back(fruit);
            } else {
                view.cells.push_back(Candy(c - '0'));
            }
        }
    }
    view.colors = {3, 4};  // the refill never brings colours 0 to 2, so nothing new lines up by them
    return view;
}

// A small level where the greedy bot's one-move view loses often: chocolate in the bottom
// corner of a 7 x 7 board and 10 moves to clear it.
Level ChocolateCorner() {
    Level level;
    level.id = 1;
    level.width = 7;
    level.height = 7;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (y >= 5 && x >= 2 && x <= 4) {
                auto block = std::make_unique<SpecialBlockTile>();
                block->type = SpecialBlockType::Chocolate;
                level.tiles.push_back(std::move(block));
            } else {
                level.tiles.push_back(std::make_unique<CandyTile>());
            }
        }
    }
    level.limitType = LimitType::Moves;
    level.limit = 10;
    level.goals.push_back(std::make_unique<DestroyAllChocolateGoal>());
    level.availableColors = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange, CandyColor::Purple,
                             CandyColor::Red};
    level.score1 = 500;
    level.score2 = 1000;
    level.score3 = 1500;
    for (const BoosterType booster : {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch,
                                      BoosterType::ColorBomb}) {
        level.availableBoosters[booster] = true;
    }
    return level;
}

}  // namespace

TEST(BoardModel, ALineClearsWithWhatLiesUnderAndBesideIt) {
    // Swapping (2,1) up makes a line of 0 in the top row over honey, beside chocolate and an
    // unbreakable block; a fruit on the bottom row leaves the board.
    const BoardView view = Board(4, {"H01U",
                                     "120C",
                                     "212F"});
    BoardModel model(view, view.colors);
    std::mt19937_64 rng(1);
    Gains gains;
    model.Play({2, 6, false}, rng, gains);
    EXPECT_EQ(gains.candies[0], 3);
    EXPECT_EQ(gains.elements[static_cast<size_t>(ElementType::Honey)], 1);
    EXPECT_EQ(gains.blocks[static_cast<size_t>(SpecialBlockType::Chocolate)], 0) << "(3,1) is not beside the line";
    EXPECT_EQ(gains.blocks[static_cast<size_t>(SpecialBlockType::Unbreakable)], 0);
    EXPECT_EQ(gains.collectables[0], 1);
    for (size_t i = 0; i < model.Cells().size(); ++i) {
        // Under the blocks of the last column nothing falls in, as on the game's board.
        EXPECT_EQ(model.Cells()[i].kind == CellKind::Empty, i == 11) << "cell " << i;
    }
    EXPECT_EQ(model.Cells()[3].kind, CellKind::Block) << "blocks stay";

    // Four in a row leaves a striped candy where the moved candy landed; chocolate beside the
    // line goes.
    const BoardView four = Board(5, {"00103",
                                     "3C034",
                                     "43434"});
    BoardModel striped(four, four.colors);
    Gains more;
    striped.Play({7, 2, false}, rng, more);
    EXPECT_GE(more.specialsMade, 1);
    EXPECT_GE(more.blocks[static_cast<size_t>(SpecialBlockType::Chocolate)], 1);
    EXPECT_EQ(more.candies[0], 4);
}

TEST(SearchStrategy, WinsMoreOftenThanGreedyWhereLookingAheadMatters) {
    const Level level = ChocolateCorner();
    EstimateSettings settings;
    settings.runs = 24;
    settings.jobs = 4;
    settings.strategy = "greedy";
    const DifficultyEstimate greedy = Estimate::Run(level, settings);
    settings.strategy = "search";
    const DifficultyEstimate search = Estimate::Run(level, settings);
    EXPECT_EQ(greedy.failureCount, 0);
    EXPECT_EQ(search.failureCount, 0);
    EXPECT_GE(search.wins, greedy.wins + 6) << "greedy " << greedy.JsonLine() << "\nsearch " << search.JsonLine();
}
