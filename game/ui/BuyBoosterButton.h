#pragma once

#include <cstdint>

#include "common/Enumerations.h"
#include "engine/Component.h"

namespace Lumo {
class Object;
namespace UI {
class Text;
}
}  // namespace Lumo

namespace Fondant::Game::Scenes {
class GameScene;
}

namespace Fondant::Game::UI {

// One booster on the bar: shows the stock, or a "buy more" badge when there is none. A press
// starts booster mode, or opens the booster shop at zero stock. Virtual where the board calls,
// so the board library needs no link to this one.
class BuyBoosterButton : public Lumo::Component {
public:
    Common::BoosterType boosterType = Common::BoosterType::Lollipop;
    Scenes::GameScene* gameScene = nullptr;
    Lumo::Object* amountGroup = nullptr;  // shown while stock is held
    Lumo::Object* moreGroup = nullptr;    // shown at zero stock
    Lumo::UI::Text* amountText = nullptr;

    virtual void UpdateAmount(int amount);
    virtual void OnButtonPressed();

    // The stock stored for a booster type; a missing entry reads as 0.
    static int Stock(Common::BoosterType type);

    // A button with its icon, amount badge and "more" badge under `parent`.
    static BuyBoosterButton* Build(Lumo::Object* parent, Common::BoosterType type, Scenes::GameScene* scene);
};

}  // namespace Fondant::Game::UI
