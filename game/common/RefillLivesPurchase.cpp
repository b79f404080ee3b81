/*
 * Decides from the current coin balance whether the refill button buys full lives or leads the
 * player to the coin shop.
 */
#include "common/RefillLivesPurchase.h"

#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Common {

CoinSinkResult RefillLivesPurchase::Press(PuzzleMatchManager& manager, const CoinSinkPopup& popup,
                                          const std::function<void()>& disableRefillButton) {
    const int coins = PlayerProgress::GetInt(PuzzleMatchManager::CoinsKey);
    // A balance equal to the cost is enough: at a cost of 100, 100 coins buy the refill and 99
    // open the shop.
    if (coins >= manager.gameConfig.livesRefillCost) {
        manager.livesSystem->RefillLives();
        popup.PlayParticles();
        Lumo::Audio::PlaySound("BuyPopButton");
        if (disableRefillButton) {
            disableRefillButton();
        }
        return CoinSinkResult::Bought;
    }
    popup.Close();
    Lumo::Audio::PlaySound("Button");
    // The callback captures the popup by value, because it runs after Press has returned, when the
    // caller's reference may no longer be valid.
    popup.Open(CoinSinkPopup::CoinShopPath, [popup] { popup.Open(CoinSinkPopup::BuyLivesPath); });
    return CoinSinkResult::NeedsCoins;
}

}  // namespace Fondant::Game::Common
