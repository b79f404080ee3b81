// The storms over gift codes: kill -9 at random moments after Claim, and lost events.
#include "StormFixture.h"

namespace E2e {
namespace {

TEST_F(KillStormTest, GiftClaimsKilledAtAnyMomentSpendNoCodeWithoutItsCoins) {
    Storm(Flow::Gift, 19002);
}

TEST_F(LostEventsTest, GiftClaimsWithLostEventsSpendNoCodeWithoutItsCoins) {
    Drops(Flow::Gift, 19004);
}

}  // namespace
}  // namespace E2e
