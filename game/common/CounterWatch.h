#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Object.h"

namespace Fondant::Game::Common {

class CoinsSystem;
class LivesSystem;

// Keeps a screen told about the game manager's lives and coins until it stops listening.
class CounterWatch {
public:
    struct Listeners {
        // Lives below the maximum; `remaining` is empty while no countdown runs.
        std::function<void(std::optional<std::chrono::seconds> remaining, std::int32_t lives)> onCountdown;
        std::function<void(std::int32_t lives)> onFull;
        std::function<void(std::int32_t coins)> onCoins;
    };

    // Subscribes and reports the current values at once; without a game manager it does nothing.
    void Start(Listeners listeners);
    void Stop();

private:
    Lumo::Weak<LivesSystem> lives;
    Lumo::Weak<CoinsSystem> coins;
    std::uint32_t livesSubscription = 0;
    std::uint32_t coinsSubscription = 0;
};

}  // namespace Fondant::Game::Common
