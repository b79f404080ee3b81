#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/IapItem.h"
#include "popups/Popup.h"

class StoreCatalog;

namespace Lumo {
class Object;
class ParticleSystem;
namespace UI {
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {

class IapRow;

// The coin shop: one row per offer of the store catalog, the balance, and a buy button per row
// that is enabled only while a purchase can start. The rows follow the catalog; a rebuild waits
// until no row is inside its press window.
class BuyCoinsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/BuyCoinsPopup";
    static constexpr const char* UnableToStart = "Unable to start payment";

    Lumo::Object* iapItemsParent = nullptr;
    std::function<IapRow*(Lumo::Object* parent)> rowTemplate;
    Lumo::UI::Text* numCoinsText = nullptr;
    Lumo::ParticleSystem* coinsParticles = nullptr;
    StoreCatalog* catalog = nullptr;
    bool rowsChanged = false;

    static void Build(Lumo::Object& object);
    // The price label of an offer: "$1.99" for 199 cents, empty when it has no price.
    static std::string PriceLabel(int usdPriceCents);

    void RequestPurchase(const Common::IapItem& card);
    void QueueRebuild();
    void OnCoinsChanged(std::int32_t numCoins);
    void OnCloseButtonPressed();
    void RebuildRows();
    int RebuildCount() const { return rebuilds; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    std::unique_ptr<StoreCatalog> ownCatalog;  // without services: the shipped offers
    int catalogListener = 0;
    std::uint32_t coinsListener = 0;
    int rebuilds = 0;
};

}  // namespace Fondant::Game::Popups
