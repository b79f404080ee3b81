#pragma once

#include <functional>
#include <utility>

namespace Fondant::Game::Common {

class ICoinPurchaseBackend;

// How the kit reaches the account services component without depending on it: the component
// attaches itself when it is created and detaches when it is destroyed. While nothing is
// attached, flushes do nothing and there is no purchase backend (progress then stays in the
// settings store fallback). Header only, so the services library can attach without linking
// the board library. Main thread only.
class GameServicesHook {
public:
    using FlushProgressCall = std::function<void(bool immediate)>;

    static void Attach(const void* owner, ICoinPurchaseBackend* backend, FlushProgressCall flush) {
        attachedOwner = owner;
        attachedBackend = backend;
        flushProgress = std::move(flush);
    }
    // Detaches only when `owner` is the one attached, so a late destroy cannot drop a newer one.
    static void Detach(const void* owner) {
        if (owner != attachedOwner) {
            return;
        }
        attachedOwner = nullptr;
        attachedBackend = nullptr;
        flushProgress = nullptr;
    }

    static bool Exists() { return attachedOwner != nullptr; }
    static ICoinPurchaseBackend* CoinPurchaseBackend() { return attachedBackend; }
    static void FlushProgress(bool immediate) {
        if (attachedOwner && flushProgress) {
            flushProgress(immediate);
        }
    }

private:
    static inline const void* attachedOwner = nullptr;
    static inline ICoinPurchaseBackend* attachedBackend = nullptr;
    static inline FlushProgressCall flushProgress;
};

}  // namespace Fondant::Game::Common
