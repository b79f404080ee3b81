#pragma once

#include <functional>

#include "common/CoinSinkPopup.h"

namespace Fondant::Game::Common {

class PuzzleMatchManager;

// The refill button of the buy-lives popup.
class RefillLivesPurchase {
public:
    // Reads the balance now. Enough coins: refill, particles, "BuyPopButton", then the button is
    // disabled. Too few: the popup closes, "Button" plays and the coin shop opens; once it
    // closes the buy-lives popup opens again.
    static CoinSinkResult Press(PuzzleMatchManager& manager, const CoinSinkPopup& popup,
                                const std::function<void()>& disableRefillButton);
};

}  // namespace Fondant::Game::Common
