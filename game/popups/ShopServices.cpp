/*
 * Gives the popups one ShopServices to talk to: the override if one is set, else an adapter over
 * the live GameServices, else null. LiveServices passes each call straight on and holds nothing
 * but its reference.
 */
#include "popups/ShopServices.h"

#include <memory>

#include "services/GameServices.h"

namespace Fondant::Game::Popups {

namespace {

// The live component as the popups see it.
class LiveServices final : public ShopServices {
public:
    explicit LiveServices(GameServices& live) : services(live) {}
    StoreCatalog* Catalog() const override { return services.Catalog(); }
    bool CanBuy() const override { return services.CanBuy(); }
    void RequestCatalog(bool resumed) override { services.RequestCatalog(resumed); }
    bool GiftPending() const override { return services.GiftPending(); }
    bool GiftBlocking() const override { return services.GiftBlocking(); }
    void Redeem(std::string_view code) override { services.Redeem(code); }
    Lumo::UI::Listeners<bool>& GiftCompleted() override { return services.GiftCompleted; }

    GameServices& services;
};

ShopServices* overrideServices = nullptr;

}  // namespace

ShopServices* ShopServices::Current() {
    if (overrideServices) {
        return overrideServices;
    }
    GameServices* live = GameServices::Instance();
    if (!live) {
        return nullptr;
    }
    // One adapter per live component; a new component (after a rebuild) gets a new one.
    static GameServices* adapted = nullptr;
    static std::unique_ptr<LiveServices> adapter;
    // A change of component destroys the old adapter, so callers should ask Current() again and
    // not keep its pointer.
    if (adapted != live || !adapter) {
        adapter = std::make_unique<LiveServices>(*live);
        adapted = live;
    }
    return adapter.get();
}

// The pointer is not owned: the caller keeps the object alive until another override or null is
// set.
void ShopServices::SetOverride(ShopServices* services) {
    overrideServices = services;
}

}  // namespace Fondant::Game::Popups
