#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/CounterWatch.h"
#include "engine/Object.h"
#include "popups/Popup.h"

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
    Common::CounterWatch watch;
};

}  // namespace Fondant::Game::Popups
