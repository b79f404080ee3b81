#include "scenes/KitCounters.h"

#include <string>

#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/ui/Text.h"
#include "popups/BuyLivesPopup.h"

namespace Fondant::Game::Scenes {

namespace {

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
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager || !manager->livesSystem || !manager->coinsSystem) {
        return;
    }
    lives = manager->livesSystem;
    coins = manager->coinsSystem;
    livesSubscription = manager->livesSystem->Subscribe(
        [this](std::chrono::seconds remaining, std::int32_t count) {
            if (livesText) {
                livesText->text = std::to_string(count);
            }
            if (countdownText) {
                // Below the maximum with no deadline stored there is nothing to count down.
                const Common::LivesSystem* system = lives.Get();
                countdownText->text = system && system->runningCountdown
                                          ? "Next life " + Popups::BuyLivesPopup::FormatCountdown(remaining)
                                          : "";
            }
        },
        [this](std::int32_t count) {
            if (livesText) {
                livesText->text = std::to_string(count);
            }
            if (countdownText) {
                countdownText->text = "Full";
            }
        });
    coinsSubscription = manager->coinsSystem->Subscribe([this](std::int32_t balance) {
        if (coinsText) {
            coinsText->text = std::to_string(balance);
        }
    });
    manager->coinsSystem->RefreshCoins();
}

void KitCounters::OnDestroy() {
    if (Common::LivesSystem* system = lives.Get()) {
        system->Unsubscribe(livesSubscription);
    }
    if (Common::CoinsSystem* system = coins.Get()) {
        system->Unsubscribe(coinsSubscription);
    }
}

}  // namespace Fondant::Game::Scenes
