/*
 * Connects one set of screen callbacks to the lives and coins systems. Start subscribes to both
 * and keeps weak references with the two ids, which Stop needs to unsubscribe. The countdown
 * lambda captures this, so the watch must neither move nor die before Stop, and Stop must come
 * before another Start overwrites the ids.
 */
#include "common/CounterWatch.h"

#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"

namespace Fondant::Game::Common {

void CounterWatch::Start(Listeners listeners) {
    PuzzleMatchManager* manager = PuzzleMatchManager::instance;
    if (!manager || !manager->livesSystem || !manager->coinsSystem) {
        return;
    }
    lives = manager->livesSystem;
    coins = manager->coinsSystem;
    livesSubscription = manager->livesSystem->Subscribe(
        [this, onCountdown = std::move(listeners.onCountdown)](std::chrono::seconds remaining,
                                                               std::int32_t count) {
            // Below the maximum with no deadline stored there is nothing to count down.
            const LivesSystem* system = lives.Get();
            const bool running = system && system->runningCountdown;
            if (onCountdown) {
                onCountdown(running ? std::optional(remaining) : std::nullopt, count);
            }
        },
        [onFull = std::move(listeners.onFull)](std::int32_t count) {
            if (onFull) {
                onFull(count);
            }
        });
    coinsSubscription =
        manager->coinsSystem->Subscribe([onCoins = std::move(listeners.onCoins)](std::int32_t balance) {
            if (onCoins) {
                onCoins(balance);
            }
        });
    // CoinsSystem::Subscribe just stores the callback, so the first balance has to be pushed. This
    // reaches every coin listener, not the new one alone.
    manager->coinsSystem->RefreshCoins();
}

void CounterWatch::Stop() {
    if (LivesSystem* system = lives.Get()) {
        system->Unsubscribe(livesSubscription);
    }
    if (CoinsSystem* system = coins.Get()) {
        system->Unsubscribe(coinsSubscription);
    }
    // With the references cleared, a second Stop does nothing.
    lives.Reset();
    coins.Reset();
}

}  // namespace Fondant::Game::Common
