#pragma once

#include <string>
#include <vector>

#include "common/IapItem.h"
#include "engine/Component.h"

namespace Lumo {
class Object;
namespace UI {
class Image;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::UI {
class AnimatedButton;
}

namespace Fondant::Game::Popups {

class BuyCoinsPopup;

// One coin offer in the shop: the coin picture, the coins, the price on its buy button.
class IapRow : public Lumo::Component {
public:
    static constexpr float Width = 820;
    static constexpr float Height = 160;

    Lumo::UI::Text* numCoinsText = nullptr;
    Lumo::UI::Text* priceText = nullptr;
    Lumo::UI::Text* extraText = nullptr;  // the catalog's tag ("Best value"), or "+20% more"
    Lumo::UI::Image* tagPill = nullptr;   // behind the tag
    Lumo::UI::Image* coinsImage = nullptr;
    // By CoinIcon number: the coin picture and its size, small to large.
    std::vector<std::pair<std::string, float>> coinIcons;
    UI::AnimatedButton* purchaseButton = nullptr;
    Common::IapItem cachedItem;
    bool hasItem = false;
    BuyCoinsPopup* buyCoinsPopup = nullptr;

    void Fill(const Common::IapItem& item, BuyCoinsPopup* popup, const std::string& displayPrice);
    void OnPurchaseButtonPressed();
    // The buy button is inside its press window.
    bool IsHandlingClick() const;

    // The row template: a row under `parent` with its pictures, texts and one buy button.
    static IapRow* Build(Lumo::Object* parent);

protected:
    void Update() override;
};

}  // namespace Fondant::Game::Popups
