// The effect pools cover the largest bursts a move can make, so play takes no new object.
#include <gtest/gtest.h>

#include "BoardFixture.h"

using namespace Fondant::Game::Common;

class BoardPoolTest : public BoardFixture {};

// A colour bomb with a striped candy on a board where red holds two cells in three: every red
// turns striped and fires its whole line in one frame, before any line is cleared.
TEST_F(BoardPoolTest, AColourBombWithAStripedCandyOverABoardOfOneColourTakesNoNewStripeEffect) {
    Build({"@ R- B R R B R R B",
           "R B R R B R R B R",
           "B R R B R R B R R",
           "R R B R R B R R B",
           "R B R R B R R B R",
           "B R R B R R B R R",
           "R R B R R B R R B",
           "R B R R B R R B R",
           "B R R B R R B R R"},
          "BR");
    Drag(0, 0, 1, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(rig.fxPool->horizontalStripedExplosionPool->Misses(), 0);
    EXPECT_EQ(rig.fxPool->verticalStripedExplosionPool->Misses(), 0);
}
