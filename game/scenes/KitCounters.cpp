/*
 * Fills the three texts of a counter strip from a counter watch. AddTo attaches the component and
 * looks the texts up by child name; Start then hands the watch three callbacks that write the
 * lives, the countdown and the coins, and OnDestroy stops the watch. The callbacks capture this,
 * so none of them may run once the component is gone.
 */
#include "scenes/KitCounters.h"

#include <string>

#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Translation.h"
#include "engine/ui/Text.h"
#include "popups/BuyLivesPopup.h"

namespace Fondant::Game::Scenes {

namespace {

// Null when the strip has no such child or the child carries no text. The callbacks test for that,
// so a strip may lack any of the three.
Lumo::UI::Text* TextNamed(Lumo::Object* strip, const char* name) {
    Lumo::Object* child = strip->FindChild(name);
    return child ? child->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace

KitCounters* KitCounters::AddTo(Lumo::Object* strip) {
    auto* counters = strip->AddComponent<KitCounters>();
    counters->livesText = TextNamed(strip, "Lives");
    counters->countdownText = TextNamed(strip, "Countdown");
    counters->coinsText = TextNamed(strip, "Coins");
    return counters;
}

void KitCounters::Start() {
    watch.Start({
        .onCountdown =
            [this](std::optional<std::chrono::seconds> remaining, std::int32_t count) {
                if (livesText) {
                    livesText->text = std::to_string(count);
                }
                if (countdownText) {
                    // With no time remaining the line is emptied, so an old countdown does not
                    // stay on screen.
                    countdownText->text =
                        remaining
                            ? Lumo::Translation::Format(_("Next life {0}"),
                                                        {Popups::BuyLivesPopup::FormatCountdown(*remaining)})
                            : "";
                }
            },
        .onFull =
            [this](std::int32_t count) {
                if (livesText) {
                    livesText->text = std::to_string(count);
                }
                if (countdownText) {
                    countdownText->text = _("Full");
                }
            },
        .onCoins =
            [this](std::int32_t balance) {
                if (coinsText) {
                    coinsText->text = Common::NumberText::Grouped(balance);
                }
            },
    });
}

void KitCounters::OnDestroy() {
    watch.Stop();
}

}  // namespace Fondant::Game::Scenes
