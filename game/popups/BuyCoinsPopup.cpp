/*
 * Runs the coin shop popup: it shows the balance, lists the catalog's offers as rows and starts a
 * purchase when one is requested. Start subscribes to balance and catalog changes, and OnDestroy
 * undoes both. A catalog change only sets a flag; LateUpdate rebuilds the rows later, when none of
 * them is handling a press. The catalog belongs either to the account services or to the popup
 * itself, which decides how it may be used at teardown.
 */
#include "popups/BuyCoinsPopup.h"

#include <exception>

#include "common/CoinsSystem.h"
#include "common/ICoinPurchaseBackend.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Translation.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/IapRow.h"
#include "popups/PopupWidgets.h"
#include "common/AccountServices.h"
#include "scenes/KitSpriteNames.h"
#include "services/GameToast.h"
#include "services/PlayerProgress.h"
#include "services/StoreCatalog.h"
#include "sdk/CatalogRows.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;

constexpr float PanelWidth = 900;
constexpr float PanelHeight = 1560;
// Space kept free above and below the rows; with the panel height it leaves 1560 - 270 - 200 =
// 1090 units for them.
constexpr float RowsTop = 270;
constexpr float RowsBottom = 200;
constexpr float RowGap = 14;
}  // namespace

void BuyCoinsPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {PanelWidth, PanelHeight});
    auto* popup = object.AddComponent<BuyCoinsPopup>();
    popup->coinsParticles = panel->GetComponent<Lumo::ParticleSystem>();
    PopupWidgets::Title(panel, _("Coin shop"), 68, 64);

    Lumo::UI::Image* coin = Lumo::UI::Controls::CreateImage("Coin", panel, Sprites::Coin);
    coin->raycastTarget = false;
    Lumo::UI::RectTransform* coinRect = coin->GetRectTransform();
    coinRect->anchorMin = {0.5f, 1};
    coinRect->anchorMax = {0.5f, 1};
    coinRect->sizeDelta = {80, 80};
    coinRect->anchoredPosition = {-110, -210};
    popup->numCoinsText = Lumo::UI::Controls::CreateText("NumCoins", panel, "", 56);
    popup->numCoinsText->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    popup->numCoinsText->color = {0.35f, 0.15f, 0.1f, 1};
    popup->numCoinsText->raycastTarget = false;
    Lumo::UI::RectTransform* balance = popup->numCoinsText->GetRectTransform();
    balance->anchorMin = {0.5f, 1};
    balance->anchorMax = {0.5f, 1};
    // With the pivot on the left edge, the box starts 50 units left of the panel's centre line and
    // runs 360 to the right, so the number's start stays put as it gains digits.
    balance->pivot = {0, 0.5f};
    balance->sizeDelta = {360, 80};
    balance->anchoredPosition = {-50, -210};

    Lumo::UI::RectTransform* rows = Lumo::UI::Controls::CreateRect("IapItems", panel);
    rows->StretchToParent(40, RowsBottom, 40, RowsTop);
    popup->iapItemsParent = rows->GetObject();
    // RebuildRows creates each row through this function, and shows no rows while it is null.
    popup->rowTemplate = &IapRow::Build;

    PopupWidgets::ActionButton(panel, "Close", _("Close"), Sprites::ButtonBlue, {0, 50},
                               [popup] { popup->OnCloseButtonPressed(); });
}

std::string BuyCoinsPopup::PriceLabel(int usdPriceCents) {
    // The payment sheet shows the same text for the same pack.
    return OstrelSDK::CatalogRows::PriceText(usdPriceCents);
}

void BuyCoinsPopup::Start() {
    // Shows the stored balance at once; later values arrive through the subscription below.
    if (numCoinsText) {
        numCoinsText->text =
            Common::NumberText::Grouped(PlayerProgress::GetInt(Common::PuzzleMatchManager::CoinsKey));
    }
    if (auto* manager = Common::PuzzleMatchManager::instance; manager && manager->coinsSystem) {
        coinsListener =
            manager->coinsSystem->Subscribe([this](std::int32_t coins) { OnCoinsChanged(coins); });
    }
    Common::AccountServices* services = Common::AccountServices::Current();
    catalog = services ? services->Catalog() : nullptr;
    // Without a catalog from the services the popup creates and owns one. If that throws, the
    // catalog stays null and the popup still opens, only without offers.
    if (!catalog) {
        try {
            ownCatalog = std::make_unique<StoreCatalog>();
            catalog = ownCatalog.get();
        } catch (const std::exception& error) {
            Lumo::Log::Error(std::string("The coin offers cannot be read: ") + error.what());
        }
    }
    if (catalog) {
        catalogListener = catalog->Changed.AddListener([this] { QueueRebuild(); });
    }
    // Draws the offers already at hand before a fresh catalog is requested, so the list need not
    // wait for the fetch.
    RebuildRows();
    if (services) {
        // Every opening asks for a fresh catalog, unless a fetch is already running.
        services->RequestCatalog(false);
    }
}

void BuyCoinsPopup::RebuildRows() {
    if (!iapItemsParent) {
        return;
    }
    ++rebuilds;
    for (Lumo::Object* child : iapItemsParent->Children()) {
        // Switched off before being destroyed, so an old row is not seen beside the new ones
        // should it stay attached for a while.
        child->SetActive(false);
        Lumo::Object::Destroy(child);
    }
    if (!catalog || !rowTemplate) {
        return;
    }
    const auto& items = catalog->Items();
    // Rows share the box from the top; many offers make each row smaller, never cut off.
    const float boxHeight = PanelHeight - RowsTop - RowsBottom;
    // Distance from one row's top to the next at full size.
    const float pitch = IapRow::Height + RowGap;
    // The empty check avoids a division by zero. If the pitch were 200, 8 offers would need 1600
    // units, so the scale would be 1090 / 1600, about 0.68; 5 offers need 1000 and keep full size.
    const float scale =
        items.empty() ? 1.0f : std::min(1.0f, boxHeight / (pitch * static_cast<float>(items.size())));
    float y = 0;
    for (const Common::IapItem& item : items) {
        IapRow* row = rowTemplate(iapItemsParent);
        if (!row) {
            continue;
        }
        auto* rect = row->GetComponent<Lumo::UI::RectTransform>();
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        // Pivoted at the top edge, so scaling shrinks a row downwards from its position and leaves
        // that edge at -y.
        rect->pivot = {0.5f, 1};
        rect->anchoredPosition = {0, -y};
        row->GetObject()->SetLocalScale({scale, scale, 1});
        row->Fill(item, this, PriceLabel(item.usdPriceCents));
        // Advances only after a row was made, so a skipped offer leaves no hole in the list.
        y += pitch * scale;
    }
}

// A missing manager, a missing backend and a backend that declines to begin all end in the same
// toast.
void BuyCoinsPopup::RequestPurchase(const Common::IapItem& card) {
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    Common::ICoinPurchaseBackend* backend = manager ? manager->CoinPurchaseBackend() : nullptr;
    if (!backend || !backend->TryBeginPurchase(card)) {
        GameToast::Show(UnableToStart);
    }
}

// Only sets a flag, so several catalog changes before the next LateUpdate cost a single rebuild,
// and no row is destroyed from inside the catalog's notification.
void BuyCoinsPopup::QueueRebuild() {
    rowsChanged = true;
}

void BuyCoinsPopup::LateUpdate() {
    if (!rowsChanged || !iapItemsParent) {
        return;
    }
    // A row inside its press window is still handling the press: rebuild after it.
    for (Lumo::Object* child : iapItemsParent->Children()) {
        if (const auto* row = child->GetComponent<IapRow>();
            row && !child->IsDestroyed() && row->IsHandlingClick()) {
            // The flag stays set, so the rebuild is tried again on the next LateUpdate. Rows
            // already destroyed do not hold it up.
            return;
        }
    }
    // Cleared before rebuilding, so that a change signalled during the rebuild is kept for the
    // next pass.
    rowsChanged = false;
    RebuildRows();
}

// Runs for every balance the coins system reports, without comparing it to the old one, so the
// particles and the sound do not depend on coins being gained.
void BuyCoinsPopup::OnCoinsChanged(std::int32_t numCoins) {
    if (numCoinsText) {
        numCoinsText->text = Common::NumberText::Grouped(numCoins);
    }
    if (coinsParticles) {
        coinsParticles->Play();
    }
    Lumo::Audio::PlaySound("CoinsPopButton");
}

void BuyCoinsPopup::OnCloseButtonPressed() {
    Lumo::Audio::PlaySound("Button");
    Close();
}

void BuyCoinsPopup::OnApplicationPause(bool paused) {
    // Only the return from a pause asks for the catalog again, and only if the popup has one to
    // show.
    if (paused) {
        return;
    }
    if (Common::AccountServices* services = Common::AccountServices::Current(); services && catalog) {
        services->RequestCatalog(true);
    }
}

void BuyCoinsPopup::OnDestroy() {
    // The services' catalog goes with the services: only a live one is unsubscribed from.
    const Common::AccountServices* services = Common::AccountServices::Current();
    // The pointers are only compared here, not followed: the popup's own catalog is alive as long
    // as the popup, while any other counts as live only if the current services still hand out
    // that same one.
    const bool catalogLive =
        catalog && (catalog == ownCatalog.get() || (services && services->Catalog() == catalog));
    if (catalogLive && catalogListener) {
        catalog->Changed.RemoveListener(catalogListener);
    }
    catalogListener = 0;
    // The listener captures this popup, so it must be removed before the popup is gone. An id of 0
    // means no subscription, and resetting it makes a second call harmless.
    if (auto* manager = Common::PuzzleMatchManager::instance;
        manager && manager->coinsSystem && coinsListener) {
        manager->coinsSystem->Unsubscribe(coinsListener);
    }
    coinsListener = 0;
}

}  // namespace Fondant::Game::Popups
