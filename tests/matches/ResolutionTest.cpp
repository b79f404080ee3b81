/*
 * Runs HandleMatches on boards laid out by hand and checks which special candy a match leaves,
 * where it stands, what is cleared and when cells fill again. For a player match, PlayerSwap first
 * writes the board fields a real swap would have set, and HandleMatches(true) follows;
 * HandleMatches(false) plays a cascade, with no fresh swap to go by. Compliments are observed
 * through a scene that records the calls. The last test goes through pointer input and so ties the
 * hand-set state to the real path.
 */
#include <map>

#include "MatchTestSupport.h"
#include "engine/Engine.h"
#include "scenes/GameScene.h"

using namespace Fondant::Game::Common;
using MatchTesting::ShapeRows;
using Cell = std::pair<int, int>;

namespace {

// A special is a token longer than one character, such as R-, R| or R*, or the single character @.
// Plain candies and empty cells are one character long and add 0.
int SpecialCount(const std::vector<std::string>& rows) {
    int count = 0;
    for (const std::string& row : rows) {
        for (const std::string& token : BoardTesting::Tokens(row)) {
            count += token.size() > 1 || token == "@" ? 1 : 0;
        }
    }
    return count;
}

// Records the compliments the board asks for instead of showing them.
class ComplimentRecorder : public Fondant::Game::Scenes::GameScene {
public:
    // Kept in call order. A new recorder is added for each case, so it starts empty.
    std::vector<Fondant::Game::UI::ComplimentType> shown;
    void ShowComplimentText(Fondant::Game::UI::ComplimentType type) override { shown.push_back(type); }
};

}  // namespace

class ResolutionTest : public BoardFixture {
protected:
    std::string TokenAt(int x, int y) const { return BoardTesting::TokenOf(*board, x, y); }

    // What the swap input leaves behind after a valid player swap.
    void PlayerSwap(Cell selected, Cell other, GameBoard::SwapDirection direction) {
        // Nothing moves here: the cells are where the two candies stand after the swap, so the
        // board must be built in that state first. Both cells need a tile with a Candy, because
        // its colour is read straight away.
        board->lastSelectedTile = At(selected.first, selected.second);
        board->lastSelectedTileX = selected.first;
        board->lastSelectedTileY = selected.second;
        board->lastSelectedCandyColor = board->lastSelectedTile->GetComponent<Candy>()->color;
        board->lastOtherSelectedTile = At(other.first, other.second);
        board->lastOtherSelectedTileX = other.first;
        board->lastOtherSelectedTileY = other.second;
        board->lastOtherSelectedCandyColor = board->lastOtherSelectedTile->GetComponent<Candy>()->color;
        // Taken as given and not derived from the two cells, which lets a case pair cells that are
        // not adjacent.
        board->swapDirection = direction;
    }
};

TEST_F(ResolutionTest, APlayerMatchMakesOneSpecialWhereTheSwappedTileStands) {
    using D = GameBoard::SwapDirection;
    struct Case {
        const char* what;
        // Painted red on a filler pattern that holds no match, so these cells form the only lines.
        std::vector<Cell> reds;
        Cell selected;
        Cell other;
        // Decides the stripe, whatever way the line runs: the same row of four gives R- after a
        // horizontal swap and R| after a vertical one.
        D direction;
        Cell expectedCell;  // (-1, -1): nothing made
        const char* expected;
    };
    const std::vector<Cell> four = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
    // With two lines of four, their order on the board decides and not the selected tile: for rows
    // y=1 and y=3 with 2,3 selected, the stripe goes to the partner at 2,1. The T with the long
    // bar holds a row of four and a column of three, and the shape outranks the line, so R* is
    // expected.
    const Case cases[] = {
        {"four in a row by a swap along the row", four, {2, 1}, {2, 0}, D::Horizontal, {2, 1}, "R-"},
        {"four in a row by a swap along the column", four, {2, 1}, {2, 0}, D::Vertical, {2, 1}, "R|"},
        {"four whose swapped partner is in the line", four, {0, 3}, {3, 1}, D::Horizontal, {3, 1}, "R-"},
        {"four that holds neither swapped tile", four, {0, 3}, {0, 2}, D::Horizontal, {-1, -1}, ""},
        {"five in a row", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, {4, 1}, {4, 0}, D::Vertical, {4, 1}, "@"},
        {"six in a row",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         {1, 1},
         {1, 0},
         D::Vertical,
         {1, 1},
         "@"},
        {"five in a column",
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}},
         {2, 4},
         {1, 4},
         D::Horizontal,
         {2, 4},
         "@"},
        {"a T", {{2, 1}, {2, 2}, {2, 3}, {3, 2}, {4, 2}}, {4, 2}, {4, 3}, D::Vertical, {4, 2}, "R*"},
        {"an L", {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 3}}, {1, 3}, {0, 3}, D::Horizontal, {1, 3}, "R*"},
        {"a T with a four-long bar wins over its own line of four",
         {{1, 0}, {1, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 1}},
         {3, 1},
         {3, 2},
         D::Vertical,
         {3, 1},
         "R*"},
        {"of two lines of four the upper one",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 3}},
         {2, 3},
         {2, 1},
         D::Vertical,
         {2, 1},
         "R|"},
        {"of two columns of four the left one",
         {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {4, 0}, {4, 1}, {4, 2}, {4, 3}},
         {4, 2},
         {1, 2},
         D::Horizontal,
         {1, 2},
         "R-"},
        {"a row of four before a column of four",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 5}, {3, 5}, {4, 5}, {5, 5}},
         {0, 1},
         {3, 5},
         D::Vertical,
         {3, 5},
         "R|"},
    };
    for (const Case& c : cases) {
        Build(ShapeRows(6, 6, c.reds));
        PlayerSwap(c.selected, c.other, c.direction);
        EXPECT_TRUE(board->HandleMatches(true)) << c.what;
        const auto rows = Rows();
        // Without a swapped tile in the line no special is made, yet the four reds still clear.
        if (c.expectedCell.first < 0) {
            EXPECT_EQ(SpecialCount(rows), 0) << c.what;
        } else {
            EXPECT_EQ(TokenAt(c.expectedCell.first, c.expectedCell.second), c.expected) << c.what;
            EXPECT_EQ(SpecialCount(rows), 1) << c.what;
        }
        for (const Cell& red : c.reds) {
            // With (-1, -1) this leaves out nothing, so each red has to be gone; otherwise it
            // spares the one cell that now carries the special.
            if (red != c.expectedCell) {
                EXPECT_EQ(TokenAt(red.first, red.second), ".")
                    << c.what << " at " << red.first << "," << red.second;
            }
        }
    }
}

TEST_F(ResolutionTest, TilesSharedByAShapeAndItsLinesCountOnce) {
    // The row has 4 reds and the column 3, and they share 1,1, so 6 are counted and 60 points
    // paid, not 7 and 70. The candy at 3,1 that gives way to the special is among the 6.
    Build(ShapeRows(6, 4, {{1, 0}, {1, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 1}}));
    PlayerSwap({3, 1}, {3, 2}, GameBoard::SwapDirection::Vertical);
    ASSERT_TRUE(board->HandleMatches(true));
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 6);
    EXPECT_EQ(board->gameState.score, 60);
}

// No swap says where the stripe goes in a cascade: it lands on one tile of the line, and over a
// few seeds on every one of them, never on one fixed cell.
TEST_F(ResolutionTest, ACascadeLineOfFourPutsItsStripeOnARandomlyPickedTileOfTheLine) {
    const std::vector<Cell> line = {{1, 2}, {1, 3}, {1, 4}, {1, 5}};
    std::map<Cell, int> stripedAt;
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        // Y does not occur in the B, G, O, P filler, so no neighbouring cell can lengthen the
        // line.
        Build(ShapeRows(5, 6, line, "Y"));
        board->swapDirection = GameBoard::SwapDirection::Vertical;
        // Seeded after Build, so that anything drawn while building cannot shift the pick.
        Lumo::Random::Seed(seed);
        ASSERT_TRUE(board->HandleMatches(false));
        const auto rows = Rows();
        ASSERT_EQ(SpecialCount(rows), 1) << "seed " << seed;
        int onTheLine = 0;
        for (const Cell& cell : line) {
            const std::string token = TokenAt(cell.first, cell.second);
            if (token == "Y|") {
                ++stripedAt[cell];
                ++onTheLine;
            } else {
                EXPECT_EQ(token, ".") << "seed " << seed << " at " << cell.first << "," << cell.second;
            }
        }
        EXPECT_EQ(onTheLine, 1) << "seed " << seed;
    }
    // If the pick is even among 4 cells, the chance that 64 seeds miss one is about 4 x 0.75^64,
    // or 4 in 100 million. The seeds are fixed, so the outcome repeats from run to run.
    EXPECT_EQ(stripedAt.size(), line.size()) << "every tile of the line can carry the stripe";
}

TEST_F(ResolutionTest, AStripedCandyInTheMatchStopsCreationAndDelaysTheFall) {
    struct Case {
        const char* row;
        bool delayed;
    };
    // Both rows hold four reds from x=1 to x=4 and get the same swap; only the stripe differs.
    // With R- no new special is made, while four plain reds leave one.
    for (const Case c : {Case{"B R- R R R G", true}, Case{"B R R R R G", false}}) {
        Build({"B G O B G O", c.row, "O B G O B G", "P O P G P O"});
        PlayerSwap({2, 1}, {2, 0}, GameBoard::SwapDirection::Horizontal);
        ASSERT_TRUE(board->HandleMatches(true));
        EXPECT_EQ(SpecialCount(Rows()), c.delayed ? 0 : 1) << c.row;
        EXPECT_TRUE(board->inputLocked) << c.row;
        // 0.45 s is just short of the delay, and the next 0.1 s takes the clock to 0.55 s, past
        // it. Without a stripe the cell at 3,1 is already filled at the first reading.
        host->RunFor(0.45);
        EXPECT_EQ(At(3, 1) == nullptr, c.delayed) << c.row << ": nothing falls before half a second";
        host->RunFor(0.1);
        EXPECT_NE(At(3, 1), nullptr) << c.row;
    }
}

TEST_F(ResolutionTest, ABoardWithoutMatchesIsLeftAlone) {
    // Two reds side by side are one short of a line.
    Build(ShapeRows(6, 6, {{1, 1}, {2, 1}}));
    // A value other than 0, so that a reset would show.
    board->consecutiveCascades = 3;
    const auto before = Rows();
    // Catches a routine started for nothing, which the rows would not reveal until time passes.
    const size_t routines = host->GetEngine().RoutineCount();
    EXPECT_FALSE(board->HandleMatches(false));
    EXPECT_EQ(board->consecutiveCascades, 3);
    EXPECT_EQ(host->GetEngine().RoutineCount(), routines);
    EXPECT_FALSE(board->inputLocked);
    EXPECT_EQ(Rows(), before);
}

TEST_F(ResolutionTest, EverySecondCascadeUpToTheSixthPaysAComplimentAndAPlayerMatchResetsTheCount) {
    using Fondant::Game::UI::ComplimentType;
    using Shown = std::vector<ComplimentType>;
    struct Case {
        bool player;
        int before;
        Shown shown;
    };
    // The count rises before it is judged: 1 becomes 2 and pays Good, 3 becomes 4 for Super, 5
    // becomes 6 for Yummy, and 6 becomes 7 and pays nothing. The player case also starts from 5,
    // where a cascade would pay, so its silence comes from the reset.
    const Case cases[] = {
        {false, 0, {}}, {false, 1, {ComplimentType::Good}},
        {false, 2, {}}, {false, 3, {ComplimentType::Super}},
        {false, 4, {}}, {false, 5, {ComplimentType::Yummy}},
        {false, 6, {}}, {true, 5, {}},
    };
    for (const Case& c : cases) {
        Build(ShapeRows(5, 5, {{1, 1}, {2, 1}, {3, 1}}));
        auto* scene = rig.root->AddComponent<ComplimentRecorder>();
        // Has to be in place before HandleMatches, which is the call that asks for the compliment.
        board->gameScene = scene;
        board->consecutiveCascades = c.before;
        if (c.player) {
            PlayerSwap({1, 1}, {1, 0}, GameBoard::SwapDirection::Vertical);
        }
        ASSERT_TRUE(board->HandleMatches(c.player));
        EXPECT_EQ(scene->shown, c.shown) << "after " << c.before << (c.player ? " with a player match" : "");
        EXPECT_EQ(board->consecutiveCascades, c.player ? 0 : c.before + 1);
    }
}

TEST_F(ResolutionTest, ASwapThroughThePointerPutsTheStripeWhereTheMovedCandyLanded) {
    Build({
        "B G O B G",  //
        "R R B R G",  //
        "G O R G B",  //
        "O B G O B",
    });
    Drag(2, 2, 2, 1);  // the red moves up into the gap of its row
    // When currentlySwapping drops the match is resolved but nothing has fallen, so the gaps in
    // row 1 are still open. Waiting longer would let candies drop in and change the rows.
    ASSERT_TRUE(host->RunUntil([this] { return !board->currentlySwapping; }, 2));
    EXPECT_EQ(board->swapDirection, GameBoard::SwapDirection::Vertical);
    EXPECT_EQ(Rows()[1], ". . R| . G");
    // The blue that the red displaced stays at 2,2, where the swap put it.
    EXPECT_EQ(Rows()[2], "G O B G B");
}
