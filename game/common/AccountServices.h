#pragma once

#include <string_view>

#include "common/ICoinPurchaseBackend.h"
#include "engine/ui/Listeners.h"

class StoreCatalog;

namespace Fondant::Game::Common {

// What the kit (the level's flow, the counters, the coin shop, the gift code popup and the
// settings) asks of the account services, and the one way it reaches them. The live
// `GameServices` attaches itself when it is created and detaches when it goes; tests attach a
// stand-in. While nothing is attached, flushes do nothing, there is no purchase backend and no
// shop, and progress stays in the settings store fallback. Header only, so the board reaches the
// services without linking them. Main thread only.
class AccountServices : public ICoinPurchaseBackend {
public:
    // Commits changed progress; an immediate flush also asks for a cloud save.
    virtual void FlushProgress(bool immediate) = 0;
    // The coin catalog the services keep fresh.
    virtual StoreCatalog* Catalog() const = 0;
    // A purchase may start now.
    virtual bool CanBuy() const = 0;
    // Asks for the current catalog; `resumed` requests are throttled.
    virtual void RequestCatalog(bool resumed) = 0;
    // A gift code redemption is outstanding; within its deadline it blocks the popup.
    virtual bool GiftPending() const = 0;
    virtual bool GiftBlocking() const = 0;
    virtual void Redeem(std::string_view code) = 0;
    // Raised when a redemption ends; true when coins were credited.
    virtual Lumo::UI::Listeners<bool>& GiftCompleted() = 0;
    virtual void Logout() = 0;

    // The attached services, or none.
    static AccountServices* Current() { return attached; }
    static void Attach(AccountServices* services) { attached = services; }
    // Detaches only when `services` is the one attached, so a late destroy cannot drop a newer one.
    static void Detach(const AccountServices* services) {
        if (attached == services) {
            attached = nullptr;
        }
    }
    // Flushes through the attached services; nothing attached: nothing to flush to.
    static void Flush(bool immediate) {
        if (attached) {
            attached->FlushProgress(immediate);
        }
    }

private:
    static inline AccountServices* attached = nullptr;
};

}  // namespace Fondant::Game::Common
