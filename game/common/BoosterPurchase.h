#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/CoinSinkPopup.h"
#include "common/Enumerations.h"

namespace Fondant::Game::Common {

class PuzzleMatchManager;

// The buy button of the booster popup in the game scene.
class BoosterPurchase {
public:
    // "num_boosters_" followed by the booster type's number.
    static std::string StockKey(BoosterType type);

    // The popup closes first; outside the game scene nothing else happens. With fewer coins
    // than the price: "Button" and the coin shop, after which the booster popup opens again
    // (the popup's openPopup knows for which button). Otherwise the price is spent, particles
    // and "CoinsPopButton" play, the stock grows by the pack size and the button is told the
    // new count.
    static CoinSinkResult Press(PuzzleMatchManager& manager, BoosterType type, bool inGameScene,
                                const CoinSinkPopup& popup,
                                const std::function<void(std::int32_t count)>& setButtonAmount);
};

}  // namespace Fondant::Game::Common
