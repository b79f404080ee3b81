#pragma once

#include "common/IapItem.h"

namespace Fondant::Game::Common {

// Starts the purchase of a coin pack. The account services component implements it; the coin
// shop reaches it through PuzzleMatchManager::CoinPurchaseBackend().
class ICoinPurchaseBackend {
public:
    virtual ~ICoinPurchaseBackend() = default;
    // True when the purchase flow was started; the coins arrive later, once the grant is verified.
    virtual bool TryBeginPurchase(const IapItem& item) = 0;
};

}  // namespace Fondant::Game::Common
