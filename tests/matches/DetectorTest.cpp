#include <fstream>

#include "MatchTestSupport.h"
#include "common/BoardText.h"
#include "matches/HorizontalMatchDetector.h"
#include "matches/LshapedMatchDetector.h"
#include "matches/Matches_local.h"
#include "matches/TshapedMatchDetector.h"
#include "matches/VerticalMatchDetector.h"

using namespace Fondant::Game::Common;
using MatchTesting::CellsOf;
using MatchTesting::ShapeRows;
using Strings = std::vector<std::string>;

class DetectorTest : public BoardFixture {};

TEST_F(DetectorTest, LinesAreMaximalRunsThatNonCandiesBreak) {
    struct Case {
        const char* what;
        Strings rows;
        Strings horizontal;
        Strings vertical;
    };
    const Case cases[] = {
        {"a run of six is one match; a colour bomb splits a row",
         {"R R R R R R B G",  //
          "G B R R R @ R R",  //
          "B G B G B G B G"},
         {"0,0 1,0 2,0 3,0 4,0 5,0", "2,1 3,1 4,1"},
         {}},
        {"special candies match by colour",
         {"R G B",   //
          "R* B G",  //
          "R G B",   //
          "R- B G",  //
          "G R| R|"},
         {},
         {"0,0 0,1 0,2 0,3"}},
        {"blocks, holes, empty cells and collectables break lines",
         {"R R M R R B",  //
          "G B # G B G",  //
          "R R . R R c",  //
          "G B U G G c",  //
          "R B c R O c"},
         {},
         {}},
        {"rows top first, columns left first",
         {"B G G G O",  //
          "B O R P O",  //
          "B P R O O",  //
          "G G R B G"},
         {"1,0 2,0 3,0"},
         {"0,0 0,1 0,2", "2,1 2,2 2,3", "4,0 4,1 4,2"}},
    };
    for (const Case& c : cases) {
        GameBoard& b = Build(c.rows);
        EXPECT_EQ(CellsOf(b.horizontalMatchDetector->DetectMatches(b)), c.horizontal) << c.what;
        EXPECT_EQ(CellsOf(b.verticalMatchDetector->DetectMatches(b)), c.vertical) << c.what;
    }
}

TEST_F(DetectorTest, ShapesListTheirBaseCellsThenTheirArmsInPatternOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        Strings tShapes;
        Strings lShapes;
    };
    const Case cases[] = {
        {"T, bar in the column, stem right",
         {{2, 1}, {2, 2}, {2, 3}, {3, 2}, {4, 2}},
         {"2,2 3,2 4,2 2,1 2,3"},
         {}},
        {"T, bar two columns right, stem left",
         {{2, 2}, {3, 2}, {4, 2}, {4, 1}, {4, 3}},
         {"2,2 3,2 4,2 4,1 4,3"},
         {}},
        {"T, bar in the row, stem up", {{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 0}}, {"2,2 1,2 3,2 2,1 2,0"}, {}},
        {"T, bar in the row, stem down",
         {{2, 2}, {1, 2}, {3, 2}, {2, 3}, {2, 4}},
         {"2,2 1,2 3,2 2,3 2,4"},
         {}},
        {"L, arms right and down", {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}}, {}, {"2,2 3,2 4,2 2,3 2,4"}},
        {"L, arms right and up", {{2, 2}, {3, 2}, {4, 2}, {2, 1}, {2, 0}}, {}, {"2,2 3,2 4,2 2,1 2,0"}},
        {"L, arms left and down", {{2, 2}, {1, 2}, {0, 2}, {2, 3}, {2, 4}}, {}, {"2,2 1,2 0,2 2,3 2,4"}},
        {"L, arms left and up", {{2, 2}, {1, 2}, {0, 2}, {2, 1}, {2, 0}}, {}, {"2,2 1,2 0,2 2,1 2,0"}},
        // A column of five with a stem of three: one T with every arm grown to the edge, and two
        // overlapping Ls from the same corner, all reported.
        {"arms grow to the board's edge; overlapping shapes all count",
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {4, 2}, {5, 2}},
         {"2,2 3,2 4,2 2,1 2,3 5,2 2,0 2,4"},
         {"2,2 3,2 4,2 2,3 2,4 5,2", "2,2 3,2 4,2 2,1 2,0 5,2"}},
    };
    for (const Case& c : cases) {
        GameBoard& b = Build(ShapeRows(6, 6, c.cells));
        EXPECT_EQ(CellsOf(b.tShapedMatchDetector->DetectMatches(b)), c.tShapes) << c.what;
        EXPECT_EQ(CellsOf(b.lShapedMatchDetector->DetectMatches(b)), c.lShapes) << c.what;
    }
}

TEST_F(DetectorTest, ShapesCutByTheEdgeAreNotFound) {
    // A T with its bar along row 2 would need the cell left of (0, 2); the red at (4, 1) is where
    // a cell index wrapping round the edge would look instead.
    GameBoard& b = Build(ShapeRows(5, 5, {{0, 2}, {1, 2}, {0, 1}, {0, 0}, {4, 1}}));
    EXPECT_TRUE(b.tShapedMatchDetector->DetectMatches(b).empty());
    EXPECT_TRUE(b.lShapedMatchDetector->DetectMatches(b).empty());
}

TEST_F(DetectorTest, HasMatchCountsStraightLinesThroughTheCellOnly) {
    GameBoard& b = Build({
        "G R R R G",  //
        "B O G B R",  //
        "O R B O R",  //
        "R R G B R",  //
        "B O G O B",
    });
    for (int x : {1, 2, 3}) {
        EXPECT_TRUE(b.HasMatch(x, 0)) << x;
        EXPECT_TRUE(b.HasHorizontalMatch(x, 0)) << x;
    }
    EXPECT_FALSE(b.HasMatch(0, 0));
    EXPECT_FALSE(b.HasMatch(4, 0));
    // A red neighbour to the left and one above make no line.
    EXPECT_FALSE(b.HasMatch(1, 3));
    EXPECT_TRUE(b.HasVerticalMatch(4, 2));
    EXPECT_FALSE(b.HasHorizontalMatch(4, 2));
}

namespace {

// Each detector on bit sets against the same detector on the colour grid: the same matches,
// with the same tile objects in the same order. The match pass's way in, which writes over
// lists kept from the boards before (longer or more matches among them), answers the same.
void ExpectBitSetsAnswerAsTheGrid(GameBoard& b, const std::string& where) {
    static MatchList kept[4];
    namespace Local = MatchesLocal;
    using Local::Reading;
    const auto same = [&](const std::vector<Match>& got, const std::vector<Match>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what << " on " << where;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, want[i].type) << what << " on " << where;
            EXPECT_EQ(got[i].tiles, want[i].tiles) << what << " " << i << " on " << where;
        }
    };
    same(b.horizontalMatchDetector->DetectMatches(b), Local::DetectLines(b, true, Reading::Grid), "rows");
    same(b.verticalMatchDetector->DetectMatches(b), Local::DetectLines(b, false, Reading::Grid), "columns");
    same(b.tShapedMatchDetector->DetectMatches(b), Local::DetectTShapes(b, Reading::Grid), "T shapes");
    same(b.lShapedMatchDetector->DetectMatches(b), Local::DetectLShapes(b, Reading::Grid), "L shapes");

    const MatchDetector* detectors[] = {b.horizontalMatchDetector.get(), b.verticalMatchDetector.get(),
                                        b.tShapedMatchDetector.get(), b.lShapedMatchDetector.get()};
    for (int d = 0; d < 4; ++d) {
        detectors[d]->DetectMatchesInto(b, kept[d]);
        same(std::vector<Match>(kept[d].begin(), kept[d].end()), detectors[d]->DetectMatches(b),
             "into a kept list");
    }
}

}  // namespace

// Random boards of sizes on both sides of what the bit sets hold, few colours so that long
// runs, crossings and every shape come up, with specials, bombs, blocks, holes and empty cells.
TEST_F(DetectorTest, BitSetsFindWhatTheGridFindsOnRandomBoards) {
    const char* pieces[] = {"R", "G", "B", "R-", "G|", "B*", "@", "M", "c", "#", "."};
    const std::vector<std::pair<int, int>> sizes = {{1, 1},   {3, 3},  {5, 1},   {1, 5},   {9, 9},  {10, 10},
                                                    {11, 10}, {62, 2}, {14, 14}, {16, 15}, {20, 20}};
    uint64_t seed = 100;
    for (const auto& [width, height] : sizes) {
        for (int round = 0; round < 8; ++round) {
            Lumo::Random::Seed(++seed);
            Strings rows;
            for (int y = 0; y < height; ++y) {
                std::string row;
                for (int x = 0; x < width; ++x) {
                    const int roll = Lumo::Random::Range(0, 100);
                    const int piece = roll < 70 ? roll % 3 : roll < 85 ? 3 + roll % 3 : 6 + roll % 5;
                    row += (x ? " " : "") + std::string(pieces[piece]);
                }
                rows.push_back(row);
            }
            GameBoard& b = Build(rows);
            ExpectBitSetsAnswerAsTheGrid(
                b, std::to_string(width) + "x" + std::to_string(height) + " seed " + std::to_string(seed));
            Lumo::Object::Destroy(rig.root);
            host->Step();
        }
    }
}

TEST_F(DetectorTest, BitSetsFindWhatTheGridFindsOnBoardsFromPlay) {
    std::ifstream in(FONDANT_PLAYED_BOARDS);
    Build(Strings{"R G B"});
    int boards = 0;
    for (std::string line; std::getline(in, line); ++boards) {
        board->ResetLevelData(BoardText::LevelFromBoardLine(line.substr(0, line.find('\t'))));
        ExpectBitSetsAnswerAsTheGrid(*board, "kept board " + std::to_string(boards + 1));
    }
    EXPECT_GE(boards, 1000);
}

// The board keeps its bit sets from one search to the next and reads again only the cells
// whose tile object changed: as tiles are exchanged, taken off and put back elsewhere, and as
// a new layout of the same number of cells comes in, every search must answer as one that
// reads the whole board afresh.
TEST_F(DetectorTest, KeptBitSetsFollowTheTilesAsTheyMove) {
    std::ifstream in(FONDANT_PLAYED_BOARDS);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    Build(Strings{"R G B"});
    board->ResetLevelData(BoardText::LevelFromBoardLine(line.substr(0, line.find('\t'))));
    const auto searchesAgree = [&](const std::string& where) {
        ExpectBitSetsAnswerAsTheGrid(*board, where);
        EXPECT_EQ(board->DetectPossibleSwaps(), board->DetectPossibleSwapsByGrid()) << where;
    };
    searchesAgree("the first board");
    Lumo::Random::Seed(5);
    std::vector<Lumo::Object*> off;  // tiles taken off the board, to be put back elsewhere
    const int cells = static_cast<int>(board->tiles.size());
    for (int step = 0; step < 400; ++step) {
        // One to four changes between searches, as a fall or a swap makes.
        for (int change = Lumo::Random::Range(1, 5); change > 0; --change) {
            const auto a = static_cast<size_t>(Lumo::Random::Range(0, cells));
            const auto b = static_cast<size_t>(Lumo::Random::Range(0, cells));
            const int roll = Lumo::Random::Range(0, 3);
            if (roll == 0 && board->tiles[a]) {
                off.push_back(board->tiles[a]);
                board->tiles[a] = nullptr;
            } else if (roll == 1 && !off.empty() && !board->tiles[a]) {
                board->tiles[a] = off.back();
                off.pop_back();
            } else {
                std::swap(board->tiles[a], board->tiles[b]);
            }
        }
        searchesAgree("step " + std::to_string(step));
    }
    // Every tile back on the board, so that the next layout hands them all to their pools.
    for (Lumo::Object*& tile : board->tiles) {
        if (!tile && !off.empty()) {
            tile = off.back();
            off.pop_back();
        }
    }
    // The same 81 cells in other shapes: each row starts at another bit.
    for (const auto& [width, height] : {std::pair{27, 3}, {3, 27}, {9, 9}}) {
        Strings rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                row += (x ? " " : "") + std::string(1, "RGBOY"[Lumo::Random::Range(0, 5)]);
            }
            rows.push_back(row);
        }
        board->ResetLevelData(BoardTesting::LevelFromRows(rows));
        searchesAgree(std::to_string(width) + "x" + std::to_string(height));
    }
}
