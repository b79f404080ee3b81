// The pools cover the largest bursts a move can make, so play takes no new object.
#include <gtest/gtest.h>

#include <string>

#include "BoardFixture.h"

using namespace Fondant::Game::Common;

class BoardPoolTest : public BoardFixture {};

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
        const int64_t missesBefore = Fondant::Core::ObjectPool::TotalMisses();
        Drag(0, 0, 1, 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Fondant::Core::ObjectPool::TotalMisses(), missesBefore);
        Lumo::Object::Destroy(rig.root);
        Frames();
    }
}
