/*
 * Reads and writes the coin balance in PlayerProgress, with no copy kept here. SpendCoins and
 * BuyCoins work out the new balance in 64 bits, store it and then hand it to Notify, so a listener
 * that reads Coins sees the value it was given.
 */
#include "common/CoinsSystem.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/AccountServices.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "services/GameToast.h"
#include "services/PlayerProgress.h"
#include "ui/CoinsArrival.h"

namespace Fondant::Game::Common {

CoinsSystem::SubscriptionId CoinsSystem::Subscribe(CoinsUpdated callback) {
    const SubscriptionId id = nextId++;
    onCoinsUpdated.push_back({id, std::move(callback)});
    return id;
}

void CoinsSystem::Unsubscribe(SubscriptionId id) {
    std::erase_if(onCoinsUpdated, [id](const Listener& listener) { return listener.id == id; });
}

std::int32_t CoinsSystem::Coins() const {
    return PlayerProgress::GetInt(PuzzleMatchManager::CoinsKey);
}

void CoinsSystem::RefreshCoins() const {
    Notify(Coins());
}

void CoinsSystem::SpendCoins(std::int32_t amount) {
    const std::int64_t left = std::int64_t{Coins()} - amount;
    // Spending 50 from a balance of 30 gives -20 and stores 0. The shortfall is not reported, so
    // callers compare price and balance first.
    const auto coins = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(left, 0, std::numeric_limits<std::int32_t>::max()));
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, coins);
    Notify(coins);
}

void CoinsSystem::BuyCoins(std::int32_t amount) {
    const std::int64_t total = std::int64_t{Coins()} + amount;
    if (total < 0 || total > std::numeric_limits<std::int32_t>::max()) {
        throw Core::ArgumentError("Coin balance out of range");
    }
    const auto coins = static_cast<std::int32_t>(total);
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, coins);
    AccountServices::Flush(true);
    // A zero or negative amount is still stored and announced, just without the celebration.
    if (amount > 0) {
        UI::CoinsArrival::Celebrate(amount);
    }
    Notify(coins);
}

void CoinsSystem::Notify(std::int32_t coins) const {
    // Iterates over a copy because a callback may subscribe or unsubscribe, which would invalidate
    // iterators into the member list.
    const std::vector<Listener> current = onCoinsUpdated;
    for (const Listener& listener : current) {
        if (listener.callback) {
            listener.callback(coins);
        }
    }
}

}  // namespace Fondant::Game::Common
