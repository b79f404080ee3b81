/*
 * Builds and runs the popup that sells a pack of one booster for coins. Build creates the widgets
 * with an empty offer, SetButton then ties the popup to the booster button that asked for it and
 * fills in the texts, and Buy passes the purchase on with callbacks that reach the scene and that
 * button. Until SetButton has stored a button, Buy does nothing but report Skipped.
 */
#include "popups/BuyBoostersPopup.h"

#include <string>

#include "common/BoosterPurchase.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/CoinSinkWiring.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/SpriteNames.h"
#include "ui/BuyBoosterButton.h"

namespace Fondant::Game::Popups {

namespace {

const char* BoosterName(Common::BoosterType type) {
    switch (type) {
        case Common::BoosterType::Lollipop:
            return _("Lollipop");
        case Common::BoosterType::Bomb:
            return _("Bomb");
        case Common::BoosterType::Switch:
            return _("Switch");
        case Common::BoosterType::ColorBomb:
            return _("Color bomb");
    }
    // Reached only by a value without a case above, so the title still gets a word to show.
    return _("Booster");
}

// Searches in two steps, the panel first and then its child, and returns null when either or the
// text component is missing. The popup itself must not be null.
Lumo::UI::Text* TextNamed(Lumo::Object* popup, const char* name) {
    Lumo::Object* panel = popup->FindChild("Panel");
    Lumo::Object* child = panel ? panel->FindChild(name) : nullptr;
    return child ? child->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace

void BuyBoostersPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 700});
    // Added before the action buttons, because their handlers capture this pointer.
    auto* popup = object.AddComponent<BuyBoostersPopup>();
    PopupWidgets::Title(panel, _("Booster"), 60, 72);
    PopupWidgets::Line(panel, "Offer", "", 220, 44);
    PopupWidgets::ActionButton(panel, "Buy", _("Buy"), Scenes::SpriteNames::ButtonGreen, {190, 60},
                               [popup] { popup->Buy(); });
    PopupWidgets::ActionButton(panel, "Close", _("Not now"), Scenes::SpriteNames::ButtonRed, {-190, 60},
                               [popup] { popup->Close(); });
}

// A null button is stored too, which makes a later Buy return Skipped. The title is set before the
// manager is looked up, so the booster's name appears even when no price can be shown.
void BuyBoostersPopup::SetButton(UI::BuyBoosterButton* button) {
    boosterButton = button;
    if (!button) {
        return;
    }
    const Common::BoosterType type = button->boosterType;
    if (Lumo::UI::Text* title = TextNamed(GetObject(), "Title")) {
        title->text = BoosterName(type);
    }
    const Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager) {
        return;
    }
    const auto amount = manager->gameConfig.ingameBoosterAmount.find(type);
    const auto cost = manager->gameConfig.ingameBoosterCost.find(type);
    // Both a pack size and a price are needed; with either missing, the offer text stays as it
    // was.
    if (amount == manager->gameConfig.ingameBoosterAmount.end() ||
        cost == manager->gameConfig.ingameBoosterCost.end()) {
        return;
    }
    // The cost alone picks singular or plural: 3 boosters at a cost of 1 read "3 for 1 coin".
    if (Lumo::UI::Text* offer = TextNamed(GetObject(), "Offer")) {
        // TRANSLATORS: {0} boosters for {1} coins.
        offer->text = Lumo::Translation::Format(
            _n("{0} for {1} coin", "{0} for {1} coins", cost->second),
            {std::to_string(amount->second), Common::NumberText::Grouped(cost->second)});
    }
}

Common::CoinSinkResult BuyBoostersPopup::Buy() {
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager || !boosterButton || IsClosing()) {
        return Common::CoinSinkResult::Skipped;
    }
    // Copied to locals so that the callbacks below hold the scene and the button rather than this
    // popup. Both are raw pointers and must still be alive when a callback runs.
    Scenes::GameScene* owner = scene;
    UI::BuyBoosterButton* button = boosterButton;
    Common::CoinSinkPopup sink = CoinSinkWiring::For(*this, owner);
    // Coming back from the coin shop, the booster popup opens again for the same button.
    const Common::CoinSinkPopup::OpenPopup open = sink.openPopup;
    // The previous handler was copied first, because this assignment replaces it; every path other
    // than the booster popup's, or a missing scene, still goes through that copy.
    sink.openPopup = [open, owner, button](std::string_view path, std::function<void()> onClosed) {
        if (path == Common::CoinSinkPopup::BuyBoostersPath && owner) {
            owner->OpenPopup(
                std::string(path),
                [button](Lumo::Object* popup) {
                    if (auto* shop = popup->GetComponent<BuyBoostersPopup>()) {
                        shop->SetButton(button);
                    }
                },
                true);
            return;
        }
        open(path, std::move(onClosed));
    };
    return Common::BoosterPurchase::Press(*manager, button->boosterType, owner != nullptr, sink,
                                          [button](std::int32_t count) { button->UpdateAmount(count); });
}

}  // namespace Fondant::Game::Popups
