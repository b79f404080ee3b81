// The search for swaps that would make a line.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"

using namespace Fondant::Game::Common;

using BoardSwapsTest = BoardFixture;

namespace {

// Builds boards from text rows and compares the swaps that GameBoard finds with hand-picked pairs,
// then on random boards with a list made by exchanging tiles and calling HasMatch. Swaps are
// compared by object pointer and in order, so a pair given the other way round does not count as
// listed. At must therefore be read while the board that was searched still stands. Tests that lay
// out several boards destroy rig.root and step the host after each one.
bool Listed(const std::vector<GameBoard::Swap>& swaps, const Lumo::Object* a, const Lumo::Object* b) {
    return std::any_of(swaps.begin(), swaps.end(),
                       [&](const GameBoard::Swap& s) { return s.tileA == a && s.tileB == b; });
}

}  // namespace

TEST_F(BoardSwapsTest, ListsEachPairThatMakesALineWithTheLeftOrUpperTileFirst) {
    // Moving the G at (0,0) down brings up the R from (0,1), and the top row becomes R R R B.
    Build({"G R R B", "R B Y G", "Y G B Y"});
    const auto swaps = board->DetectPossibleSwaps();
    // Stops the test here on a wrong count, so that swaps[0] is not read from an empty list.
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].tileA, At(0, 0));
    EXPECT_EQ(swaps[0].tileB, At(0, 1));
    EXPECT_EQ(board->possibleSwaps, swaps);  // the layout computed the same list
}

TEST_F(BoardSwapsTest, TheSearchLeavesTheBoardAsItWas) {
    Build({"G R R B", "R B Y G", "Y G B Y"});
    const auto before = Rows();
    // Each Tile keeps its own x and y, which could go stale even with every object back in its
    // cell, so they are recorded beside the rows.
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Tile* tile = At(x, y)->GetComponent<Tile>();
            cells.emplace_back(tile->x, tile->y);
        }
    }
    board->DetectPossibleSwaps();
    EXPECT_EQ(Rows(), before);
    // Counts in the same row by row order that filled cells: (1,2) is entry 2 * 4 + 1 = 9.
    size_t i = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x, ++i) {
            EXPECT_EQ(At(x, y)->GetComponent<Tile>()->x, cells[i].first);
            EXPECT_EQ(At(x, y)->GetComponent<Tile>()->y, cells[i].second);
        }
    }
}

TEST_F(BoardSwapsTest, WhatCountsAsAPossibleSwap) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int ax, ay, bx, by;  // the pair that must be listed, or -1 for "nothing listed"
    };
    // In the first case the G at (0,1) trades places with the R at (1,1), and column 0 reads R R
    // R. In the last, trading the R at (0,0) with the hole would give # R R R, so the empty list
    // shows that the hole was not tried.
    const std::vector<Case> cases = {
        {"vertical line made by a horizontal swap", {"R G B", "G R B", "R Y G"}, 0, 1, 1, 1},
        {"specials match by colour", {"R- G R*", "B R| Y", "G Y B"}, 1, 0, 1, 1},
        {"a block moved out of a line's way", {"R M R", "G R B", "Y G Y"}, 1, 0, 1, 1},
        {"tiles on ice are tried too", {"R G:i R", "G R B", "Y G Y"}, 1, 0, 1, 1},
        {"a colour bomb breaks lines", {"R R @ R", "G B G B", "Y G Y G"}, 2, 0, 3, 0},
        {"two blocks never", {"M C B", "G Y R", "B R G"}, -1, -1, -1, -1},
        {"holes and empty cells are never tried", {"R # R R", "G . Y G", "Y G B Y"}, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        const auto swaps = board->DetectPossibleSwaps();
        if (c.ax < 0) {
            EXPECT_TRUE(swaps.empty()) << c.name;
        } else {
            // Asks only that the pair is among the swaps; the layout may allow others too.
            EXPECT_TRUE(Listed(swaps, At(c.ax, c.ay), At(c.bx, c.by))) << c.name;
        }
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

// Both searches (bit sets, and the colour grid that larger boards take) answer as exchanging
// the objects and asking the board's own line test would, pair for pair and in order: random
// boards with specials, blocks, bombs, holes and empty cells, of sizes on both sides of what
// each bit set holds.
TEST_F(BoardSwapsTest, AgreesWithExchangingTilesAndAskingTheLineTest) {
    // The roll below relies on this order: five plain colours first, then the eight other pieces.
    const char* pieces[] = {"B", "G", "O", "R", "Y", "R-", "G|", "B*", "@", "M", "c", "#", "."};
    const std::vector<std::pair<int, int>> sizes = {{1, 1},  {1, 6},  {6, 1},   {2, 2},  {7, 7},  {9, 9},
                                                    {10, 10}, {11, 10}, {62, 2}, {63, 2}, {14, 14}, {3, 40},
                                                    {16, 15}, {20, 20}};
    uint64_t seed = 0;
    for (const auto& [width, height] : sizes) {
        for (int round = 0; round < 6; ++round) {
            // The seed goes up with every board, 1 to 84 over the 14 sizes, and is part of the
            // failure text, so a failing board can be found again.
            Lumo::Random::Seed(++seed);
            std::vector<std::string> rows;
            for (int y = 0; y < height; ++y) {
                std::string row;
                for (int x = 0; x < width; ++x) {
                    const int roll = Lumo::Random::Range(0, 100);
                    // Few colours on some rounds, so that long lines and crossings come up.
                    const int colours = round % 2 == 0 ? 5 : 3;
                    // With five colours a roll of 48 gives piece 3, R; with three it gives piece
                    // 0, B. A roll of 93 gives 5 + 93 % 8 = 10, which is "c".
                    const int piece = roll < 80 ? roll % colours : 5 + roll % 8;
                    row += (x ? " " : "") + std::string(pieces[piece]);
                }
                rows.push_back(row);
            }
            Build(rows);
            std::vector<GameBoard::Swap> expected;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    Lumo::Object* t = At(x, y);
                    if (!t)
                        continue;
                    // Looking only right and down meets each pair once, with t as the left or
                    // upper tile. Right comes before down because the lists are compared in order.
                    for (auto [nx, ny] : {std::pair{x + 1, y}, {x, y + 1}}) {
                        Lumo::Object* u = board->GetTile(nx, ny);
                        // Also covers the board's edge, since nx reaches width in the last column
                        // and ny reaches height in the last row.
                        if (!u)
                            continue;
                        board->SetTile(u, x, y);
                        board->SetTile(t, nx, ny);
                        // Asked only once both tiles stand in their new cells, and at both ends,
                        // because either of the two may complete a line.
                        if (board->HasMatch(x, y) || board->HasMatch(nx, ny)) {
                            expected.push_back({t, u});
                        }
                        // Both tiles go back before the next pair; otherwise later pairs, and the
                        // searches below, would see a changed board.
                        board->SetTile(t, x, y);
                        board->SetTile(u, nx, ny);
                    }
                }
            }
            const std::string where = std::to_string(width) + "x" + std::to_string(height) + " seed " +
                                      std::to_string(seed);
            EXPECT_EQ(board->DetectPossibleSwaps(), expected) << where;
            // Called directly, so that the grid search is also checked on small boards.
            EXPECT_EQ(board->DetectPossibleSwapsByGrid(), expected) << where;
            Lumo::Object::Destroy(rig.root);
            host->Step();
        }
    }
}
