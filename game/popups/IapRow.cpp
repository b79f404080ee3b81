/*
 * Makes one row of the coin shop and shows an offer in it. Build creates the widgets and wires the
 * buy button; Fill then puts an offer into them and keeps a copy, which a press hands to
 * BuyCoinsPopup. Update enables the button only while a purchase can start. Fill may be called
 * again on the same row, since it sets each text, picture and pill anew.
 */
#include "popups/IapRow.h"

#include <algorithm>
#include <string>

#include "common/NumberText.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyCoinsPopup.h"
#include "common/AccountServices.h"
#include "scenes/KitSpriteNames.h"
#include "ui/AnimatedButton.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;
const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};

// Anchor and pivot are at the left edge, halfway up, so the position says where the left middle of
// the box lies, measured from the row's own left middle.
Lumo::UI::Text* RowText(const char* name, Lumo::Object* row, int size, Lumo::Vec2 position, Lumo::Vec2 box) {
    Lumo::UI::Text* text = Lumo::UI::Controls::CreateText(name, row, "", size);
    text->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    text->color = Ink;
    text->raycastTarget = false;
    Lumo::UI::RectTransform* rect = text->GetRectTransform();
    rect->anchorMin = {0, 0.5f};
    rect->anchorMax = {0, 0.5f};
    rect->pivot = {0, 0.5f};
    rect->anchoredPosition = position;
    rect->sizeDelta = box;
    return text;
}
}  // namespace

IapRow* IapRow::Build(Lumo::Object* parent) {
    Lumo::UI::Image* back =
        Lumo::UI::Controls::CreateImage("IapRow", parent, Sprites::Panel, {1, 0.97f, 0.9f, 1});
    back->raycastTarget = false;
    back->GetRectTransform()->sizeDelta = {Width, Height};
    Lumo::Object* object = back->GetObject();
    auto* row = object->AddComponent<IapRow>();
    // Sizes grow in steps of 6, from 112 for icon 0 to 142 for icon 5. Fill uses the offer's icon
    // number as the index, so the order of the entries matters.
    for (int i = 0; i < 6; ++i) {
        row->coinIcons.emplace_back("CoinPack" + std::to_string(i), 112.0f + 6.0f * static_cast<float>(i));
    }
    row->coinsImage = Lumo::UI::Controls::CreateImage("Coins", object, Sprites::Coin);
    row->coinsImage->raycastTarget = false;
    Lumo::UI::RectTransform* coin = row->coinsImage->GetRectTransform();
    coin->anchorMin = {0, 0.5f};
    coin->anchorMax = {0, 0.5f};
    coin->anchoredPosition = {100, 0};
    row->numCoinsText = RowText("NumCoins", object, 56, {200, 20}, {300, 80});
    // The pack's tag on a pill under the coins; the pill follows the text's width.
    row->tagPill = Lumo::UI::Controls::CreateImage("TagPill", object, Sprites::TagPill);
    row->tagPill->raycastTarget = false;
    Lumo::UI::RectTransform* pill = row->tagPill->GetRectTransform();
    pill->anchorMin = {0, 0.5f};
    pill->anchorMax = {0, 0.5f};
    pill->pivot = {0, 0.5f};
    pill->anchoredPosition = {190, -40};
    // No width yet: Fill sets it once the tag's text is known.
    pill->sizeDelta = {0, 48};
    row->extraText = RowText("Extra", object, 30, {206, -40}, {300, 44});
    row->purchaseButton = UI::AnimatedButton::Create("Buy", object, "", Sprites::ButtonGreen);
    Lumo::UI::RectTransform* buy = row->purchaseButton->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    buy->anchorMin = {1, 0.5f};
    buy->anchorMax = {1, 0.5f};
    buy->pivot = {1, 0.5f};
    buy->anchoredPosition = {-24, 0};
    buy->sizeDelta = {280, 116};
    // Relies on AnimatedButton::Create giving the button a child named Text that carries the
    // label.
    row->priceText = row->purchaseButton->GetObject()->FindChild("Text")->GetComponent<Lumo::UI::Text>();
    row->priceText->fontSize = 46;
    // Clear of the button's rounded ends, which a price grown by the text size would touch.
    row->priceText->GetRectTransform()->StretchToParent(24, 0, 24, 0);
    IapRow* self = row;
    row->purchaseButton->onClick.AddListener([self] { self->OnPurchaseButtonPressed(); });
    return row;
}

void IapRow::Fill(const Common::IapItem& item, BuyCoinsPopup* popup, const std::string& displayPrice) {
    // Covers a row whose button pointer is not set: the button is then looked up among the
    // children.
    if (!purchaseButton) {
        purchaseButton = GetObject()->GetComponentInChildren<UI::AnimatedButton>(true);
    }
    cachedItem = item;
    hasItem = true;
    buyCoinsPopup = popup;
    if (numCoinsText) {
        numCoinsText->text = Common::NumberText::Grouped(item.numCoins);
    }
    if (coinsImage && !coinIcons.empty()) {
        // A negative number is raised to 0 before the cast, which would otherwise turn it into a
        // huge index; too large a number takes the last picture. With six icons, -1 gives 0 and 9
        // gives 5.
        const size_t icon = std::clamp<size_t>(
            static_cast<size_t>(std::max(0, static_cast<int>(item.coinIcon))), 0, coinIcons.size() - 1);
        coinsImage->sprite = coinIcons[icon].first;
        coinsImage->GetRectTransform()->sizeDelta = {coinIcons[icon].second, coinIcons[icon].second};
    }
    if (priceText) {
        priceText->text = displayPrice;
    }
    if (extraText) {
        // The catalog's tag first; offers of the kit's own list carry their flags instead.
        // A catalog's tag that the catalogues know ("Best value") reads in the player's language.
        extraText->text = !item.tag.empty()  ? std::string(_(item.tag.c_str()))
                          : item.bestValue   ? _("Best value")
                          : item.mostPopular ? _("Most popular")
                          : item.discount > 0
                              ? Lumo::Translation::Format(_("+{0}% more"), {std::to_string(item.discount)})
                              : "";
        extraText->color = extraText->text.empty() ? Ink : Lumo::Color::White();
    }
    if (tagPill) {
        const bool shown = extraText && !extraText->text.empty();
        tagPill->GetObject()->SetActive(shown);
        if (shown) {
            // The text starts 16 to the right of the pill's edge (206 against 190), so 32 more
            // than its width leaves 16 on both sides. A tag 120 wide gets a pill of 152.
            tagPill->GetRectTransform()->sizeDelta = {extraText->PreferredWidth() + 32, 48};
        }
    }
}

// Asked on every update, so the button follows the purchase state without a listener. With no
// services it stays disabled.
void IapRow::Update() {
    if (purchaseButton) {
        const Common::AccountServices* services = Common::AccountServices::Current();
        purchaseButton->interactable = services && services->CanBuy();
    }
}

// hasItem stops a press before the first Fill from sending an empty offer, and IsClosing stops a
// purchase from a shop that is on its way out.
void IapRow::OnPurchaseButtonPressed() {
    if (hasItem && buyCoinsPopup && !buyCoinsPopup->IsClosing()) {
        buyCoinsPopup->RequestPurchase(cachedItem);
    }
}

// A row without a button is never busy, so it gives the shop no reason to put off a rebuild.
bool IapRow::IsHandlingClick() const {
    return purchaseButton && purchaseButton->blockInput;
}

}  // namespace Fondant::Game::Popups
