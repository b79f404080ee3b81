#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace Fondant::Game::Common {

// The coin balance ("num_coins" in the progress store) and its listeners. Lives on the
// PuzzleMatchManager object.
class CoinsSystem : public Lumo::Component {
public:
    using CoinsUpdated = std::function<void(std::int32_t coins)>;
    using SubscriptionId = std::uint32_t;

    // Listeners are told apart by the id Subscribe returns.
    SubscriptionId Subscribe(CoinsUpdated callback);
    void Unsubscribe(SubscriptionId id);

    std::int32_t Coins() const;
    // Tells every listener the stored balance.
    void RefreshCoins() const;
    // The balance drops by `amount` but never below 0.
    void SpendCoins(std::int32_t amount);
    // Adds coins, settles progress with the services at once and shows "coin +N". A result
    // outside 0 .. 2^31-1 throws Core::ArgumentError and changes nothing.
    void BuyCoins(std::int32_t amount);

private:
    void Notify(std::int32_t coins) const;

    struct Listener {
        SubscriptionId id;
        CoinsUpdated callback;
    };
    std::vector<Listener> onCoinsUpdated;
    SubscriptionId nextId = 1;
};

}  // namespace Fondant::Game::Common
