/*
 * Sells the continuation of a level: the limit type picks the price, and Press either offers the
 * coin shop or spends the coins and then runs the continue callback.
 */
#include "common/ContinuePurchase.h"

#include "common/CoinsSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

int ContinuePurchase::Cost(const PuzzleMatchManager& manager, LimitType limitType) {
    return limitType == LimitType::Time ? manager.gameConfig.extraTimeCost
                                        : manager.gameConfig.extraMovesCost;
}

CoinSinkResult ContinuePurchase::Press(PuzzleMatchManager& manager, LimitType limitType,
                                       const CoinSinkPopup& popup,
                                       const std::function<void()>& continueGame) {
    const int cost = Cost(manager, limitType);
    const int coins = PlayerProgress::GetInt(PuzzleMatchManager::CoinsKey);
    // A balance equal to the cost is enough and leaves 0.
    if (coins < cost) {
        Lumo::Audio::PlaySound("Button");
        // No onClosed is passed, so unlike BoosterPurchase::Press nothing is reopened from here
        // afterwards.
        popup.Open(CoinSinkPopup::CoinShopPath);
        return CoinSinkResult::NeedsCoins;
    }
    manager.coinsSystem->SpendCoins(cost);
    popup.PlayParticles();
    Lumo::Audio::PlaySound("CoinsPopButton");
    if (continueGame) {
        continueGame();
    }
    return CoinSinkResult::Bought;
}

}  // namespace Fondant::Game::Common
