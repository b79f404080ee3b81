/*
 * Sells one pack of boosters for coins. Press closes the popup, looks up price and pack size,
 * compares the price with the stored balance, then takes the coins and raises the stored stock.
 * Balance and stock both live in PlayerProgress, and the early returns come before either is
 * written.
 */
#include "common/BoosterPurchase.h"

#include <algorithm>
#include <limits>

#include "common/CoinsSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

// The number is the enumerator's value, so BoosterType::Switch gives "num_boosters_2". Renumbering
// the enum would detach stock already stored.
std::string BoosterPurchase::StockKey(BoosterType type) {
    return "num_boosters_" + std::to_string(static_cast<std::int32_t>(type));
}

CoinSinkResult BoosterPurchase::Press(PuzzleMatchManager& manager, BoosterType type, bool inGameScene,
                                      const CoinSinkPopup& popup,
                                      const std::function<void(std::int32_t count)>& setButtonAmount) {
    popup.Close();
    if (!inGameScene) {
        return CoinSinkResult::Skipped;
    }
    const auto cost = manager.gameConfig.ingameBoosterCost.find(type);
    const auto amount = manager.gameConfig.ingameBoosterAmount.find(type);
    if (cost == manager.gameConfig.ingameBoosterCost.end() ||
        amount == manager.gameConfig.ingameBoosterAmount.end()) {
        Lumo::Log::Error("Booster has no price in the game configuration");
        return CoinSinkResult::Skipped;
    }
    const int coins = PlayerProgress::GetInt(PuzzleMatchManager::CoinsKey);
    if (cost->second > coins) {
        Lumo::Audio::PlaySound("Button");
        // The callback holds its own copy of the popup, since it may run after Press has returned.
        popup.Open(CoinSinkPopup::CoinShopPath, [popup] { popup.Open(CoinSinkPopup::BuyBoostersPath); });
        return CoinSinkResult::NeedsCoins;
    }
    manager.coinsSystem->SpendCoins(cost->second);
    popup.PlayParticles();
    Lumo::Audio::PlaySound("CoinsPopButton");
    const std::string key = StockKey(type);
    // Added in 64 bits, so a nearly full stock stops at 2147483647 instead of wrapping to a
    // negative count.
    const std::int64_t stock = std::int64_t{PlayerProgress::GetInt(key)} + amount->second;
    const auto count = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(stock, 0, std::numeric_limits<std::int32_t>::max()));
    PlayerProgress::SetInt(key, count);
    if (setButtonAmount) {
        setButtonAmount(count);
    }
    return CoinSinkResult::Bought;
}

}  // namespace Fondant::Game::Common
