// The storms over coin purchases: kill -9 at random moments, and lost events.
#include "StormFixture.h"

namespace E2e {
namespace {

TEST_F(KillStormTest, PurchasesKilledAtAnyMomentLoseAndDoubleNoCoin) {
    Storm(Flow::Purchase, 19001);
}

TEST_F(LostEventsTest, PurchasesWithLostEventsLoseAndDoubleNoCoin) {
    Drops(Flow::Purchase, 19003);
}

}  // namespace
}  // namespace E2e
