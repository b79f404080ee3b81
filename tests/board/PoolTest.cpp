// The pools cover the largest bursts a move can make, so play takes no new object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BoardFixture.h"

using namespace Fondant::Game::Common;

class BoardPoolTest : public BoardFixture {
protected:
    // Swaps the two candies at the top left, lets every cascade end and takes the board away.
    void SwapTheTopLeftPairAndSettleWithoutNewObjects() {
        const int64_t missesBefore = Fondant::Core::ObjectPool::TotalMisses();
        Drag(0, 0, 1, 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Fondant::Core::ObjectPool::TotalMisses(), missesBefore);
        Lumo::Object::Destroy(rig.root);
        Frames();
    }
};

// A colour bomb with a striped or wrapped candy on a board where red holds two cells in
// three: every red turns into that special (with its spawn effect) and all fire in one frame,
// the striped ones each over a whole line, before any line is cleared.
TEST_F(BoardPoolTest, AColourBombWithASpecialOverABoardOfOneColourTakesNoNewObject) {
    for (const std::string special : {"R-", "R|", "R*"}) {
        SCOPED_TRACE(special);
        Build({"@ " + special + " B R R B R R B",
               "R B R R B R R B R",
               "B R R B R R B R R",
               "R R B R R B R R B",
               "R B R R B R R B R",
               "B R R B R R B R R",
               "R R B R R B R R B",
               "R B R R B R R B R",
               "B R R B R R B R R"},
              "BR");
        SwapTheTopLeftPairAndSettleWithoutNewObjects();
    }
}

// Chocolate may grow into every cell and elements lie on every cell of some boards: a colour
// bomb with a striped candy breaks every block on the lines of its colour, two colour bombs clear
// every element, each with its effect, in one move.
TEST_F(BoardPoolTest, ABoardFullOfChocolateOrHoneyBrokenAtOnceTakesNoNewObject) {
    struct Case {
        const char* name;
        const char* top;
        std::function<std::string(int, int)> cell;
    };
    const Case cases[] = {
        {"chocolate", "@ R- B G B G B G B",
         [](int x, int y) { return x == y ? std::string("R") : std::string("C"); }},
        {"honey", "@ @ G B R G B R G",
         [](int x, int y) { return std::string(1, "RGB"[(x + y) % 3]) + ":h"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows = {c.top};
        for (int y = 1; y < 9; ++y) {
            std::string row;
            for (int x = 0; x < 9; ++x) {
                row += (x ? " " : "") + c.cell(x, y);
            }
            rows.push_back(row);
        }
        Build(rows, "BGR");
        SwapTheTopLeftPairAndSettleWithoutNewObjects();
    }
}

// A pool kept from scene to scene hands its copies out in the order of a new one after each
// restock, whether play stirred it or not.
TEST_F(BoardPoolTest, ARestockedPoolHandsOutItsCopiesInTheirFirstOrder) {
    Lumo::Object* owner = Lumo::Object::Create("Pool");
    auto* pool = owner->AddComponent<Fondant::Core::ObjectPool>();
    pool->initialSize = 4;
    pool->Initialize();
    const std::vector<Lumo::Object*> first(pool->instances.rbegin(), pool->instances.rend());
    const auto handOut = [pool] {
        std::vector<Lumo::Object*> order;
        for (int i = 0; i < 4; ++i) {
            order.push_back(pool->GetObject());
        }
        return order;
    };
    pool->Restock();  // nothing taken yet
    EXPECT_EQ(handOut(), first);

    // Given back out of order, one of them twice, then restocked.
    pool->ReturnObject(first[2]);
    pool->ReturnObject(first[0]);
    pool->ReturnObject(first[0]);
    pool->Restock();
    EXPECT_EQ(pool->CopiesOut(), 0u);
    EXPECT_EQ(handOut(), first);

    // Restocked with copies still out, then again with nothing moved in between.
    pool->Restock();
    pool->Restock();
    EXPECT_EQ(pool->CopiesOut(), 0u);
    EXPECT_EQ(handOut(), first);
    EXPECT_EQ(pool->Misses(), 0);
    Lumo::Object::Destroy(owner);
    Frames();
}
