#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "popups/Popup.h"

namespace Fondant::Game::Common {
class CoinsSystem;
class LivesSystem;
}  // namespace Fondant::Game::Common

namespace Lumo {
class Object;
namespace UI {
class Button;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {

// Lives and the time to the next one, and a refill of all lives for coins.
class BuyLivesPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/BuyLivesPopup";

    static void Build(Lumo::Object& object);

    Lumo::UI::Text* livesText = nullptr;
    Lumo::UI::Text* countdownText = nullptr;
    Lumo::UI::Text* coinsText = nullptr;
    Lumo::UI::Button* refillButton = nullptr;

    // The refill button: the coin balance is read now.
    void Refill();

    // "mm:ss" (hours are folded into the minutes).
    static std::string FormatCountdown(std::chrono::seconds remaining);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowLives(std::int32_t lives, bool full);
    Lumo::Weak<Common::LivesSystem> lives;
    Lumo::Weak<Common::CoinsSystem> coins;
    std::uint32_t livesSubscription = 0;
    std::uint32_t coinsSubscription = 0;
};

}  // namespace Fondant::Game::Popups
