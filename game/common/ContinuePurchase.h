#pragma once

#include <functional>

#include "common/CoinSinkPopup.h"
#include "common/Enumerations.h"

namespace Fondant::Game::Common {

class PuzzleMatchManager;

// The pay button of the popup shown when a level runs out of moves or time.
class ContinuePurchase {
public:
    // extraTimeCost on a time-limited level, else extraMovesCost.
    static int Cost(const PuzzleMatchManager& manager, LimitType limitType);

    // With fewer coins than the cost: "Button" and the coin shop. Otherwise the cost is spent,
    // particles and "CoinsPopButton" play and continueGame runs (the game scene's continue,
    // which sets the limit to the configured extra moves or seconds).
    static CoinSinkResult Press(PuzzleMatchManager& manager, LimitType limitType, const CoinSinkPopup& popup,
                                const std::function<void()>& continueGame);
};

}  // namespace Fondant::Game::Common
