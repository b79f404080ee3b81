/*
 * Builds the lives popup and keeps its lives, countdown and coins lines in step with a counter
 * watch. Build lays out the widgets and leaves those texts empty; Start hands the watch three
 * callbacks that fill them. The callbacks hold the popup by raw pointer, so OnDestroy stops the
 * watch. Refill leaves the purchase to RefillLivesPurchase and lends it this popup through
 * CoinSinkWiring.
 */
#include "popups/BuyLivesPopup.h"

#include <cstdio>
#include <string>

#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "common/RefillLivesPurchase.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/CoinSinkWiring.h"
#include "popups/PopupWidgets.h"
#include "scenes/KitSpriteNames.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;
}

void BuyLivesPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 900});
    auto* popup = object.AddComponent<BuyLivesPopup>();
    PopupWidgets::Title(panel, _("Lives"), 60, 72);
    popup->livesText = PopupWidgets::Line(panel, "Lives", "", 200, 56);
    popup->countdownText = PopupWidgets::Line(panel, "Countdown", "", 300, 44);
    popup->coinsText = PopupWidgets::Line(panel, "Coins", "", 390, 40);
    // With no manager the label shows a cost of 0. The cost is used twice: _n picks the singular
    // or plural form by it, and Format puts the grouped number into {0}.
    int cost = 0;
    if (Common::PuzzleMatchManager::instance) {
        cost = Common::PuzzleMatchManager::instance->gameConfig.livesRefillCost;
    }
    popup->refillButton = PopupWidgets::ActionButton(
        panel, "Refill",
        Lumo::Translation::Format(_n("Refill: {0} coin", "Refill: {0} coins", cost),
                                  {Common::NumberText::Grouped(cost)}),
        Sprites::ButtonGreen, {0, 220}, [popup] { popup->Refill(); });
    popup->refillButton->GetObject()->GetComponent<Lumo::UI::RectTransform>()->sizeDelta = {640, 120};
    PopupWidgets::ActionButton(panel, "Close", _("Close"), Sprites::ButtonBlue, {0, 60},
                               [popup] { popup->Close(); });
}

// Negative time counts as zero. Minutes are not wrapped at 60: 3725 seconds give 62:05, and 59
// seconds give 00:59.
std::string BuyLivesPopup::FormatCountdown(std::chrono::seconds remaining) {
    const long long total = remaining.count() < 0 ? 0 : remaining.count();
    // Even the largest 64-bit count fits: 18 digits of minutes, a colon, two digits of seconds and
    // the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", total / 60, total % 60);
    return text;
}

void BuyLivesPopup::Start() {
    watch.Start({
        .onCountdown =
            [this](std::optional<std::chrono::seconds> remaining, std::int32_t count) {
                ShowLives(count, false);
                if (countdownText) {
                    // No remaining time clears the line instead of leaving an old countdown on it.
                    countdownText->text = remaining ? Lumo::Translation::Format(_("Next life in {0}"),
                                                                                {FormatCountdown(*remaining)})
                                                    : "";
                }
            },
        .onFull =
            [this](std::int32_t count) {
                ShowLives(count, true);
                if (countdownText) {
                    countdownText->text = _("Lives are full");
                }
            },
        .onCoins =
            [this](std::int32_t balance) {
                if (coinsText) {
                    coinsText->text =
                        Lumo::Translation::Format(_("Coins: {0}"), {Common::NumberText::Grouped(balance)});
                }
            },
    });
}

void BuyLivesPopup::OnDestroy() {
    watch.Stop();
}

// The flag tells which callback fired and is not worked out from the count; false leaves the
// button as it is.
void BuyLivesPopup::ShowLives(std::int32_t count, bool full) {
    if (livesText) {
        livesText->text = Lumo::Translation::Format(_("Lives: {0}"), {std::to_string(count)});
    }
    // A refill of full lives would only take coins.
    if (full && refillButton) {
        refillButton->interactable = false;
    }
}

void BuyLivesPopup::Refill() {
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager || !manager->livesSystem || !manager->coinsSystem) {
        return;
    }
    // The callback gets the button pointer by value and so reads no member of the popup; its null
    // test covers a popup without a refill button.
    Lumo::UI::Button* button = refillButton;
    Common::RefillLivesPurchase::Press(*manager, CoinSinkWiring::For(*this, scene), [button] {
        if (button) {
            button->interactable = false;
        }
    });
}

}  // namespace Fondant::Game::Popups
