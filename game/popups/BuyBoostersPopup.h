#pragma once

#include "common/CoinSinkPopup.h"
#include "popups/Popup.h"

namespace Fondant::Game::UI {
class BuyBoosterButton;
}

namespace Fondant::Game::Popups {

// Sells a pack of one booster for coins; opened by a booster button whose stock is 0.
class BuyBoostersPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/BuyBoostersPopup";

    void SetButton(UI::BuyBoosterButton* button);
    UI::BuyBoosterButton* Button() const { return boosterButton; }

    Common::CoinSinkResult Buy();

    static void Build(Lumo::Object& object);

private:
    UI::BuyBoosterButton* boosterButton = nullptr;
};

}  // namespace Fondant::Game::Popups
