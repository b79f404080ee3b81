#pragma once

#include <string_view>

#include "engine/ui/Listeners.h"

class GameServices;
class StoreCatalog;

namespace Fondant::Game::Popups {

// What the coin shop and the gift code popup ask of the account services. The live
// `GameServices` answers; tests put a stand-in in its place. Main thread only.
class ShopServices {
public:
    virtual ~ShopServices() = default;
    virtual StoreCatalog* Catalog() const = 0;
    virtual bool CanBuy() const = 0;
    virtual void RequestCatalog(bool resumed) = 0;
    virtual bool GiftPending() const = 0;
    virtual bool GiftBlocking() const = 0;
    virtual void Redeem(std::string_view code) = 0;
    virtual Lumo::UI::Listeners<bool>& GiftCompleted() = 0;

    // The stand-in when one is set, else the live services component, else none.
    static ShopServices* Current();
    // Tests: answers Current() from now on; null goes back to the live component.
    static void SetOverride(ShopServices* services);
};

}  // namespace Fondant::Game::Popups
