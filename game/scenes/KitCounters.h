#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Lumo::UI {
class Text;
}

namespace Fondant::Game::Common {
class CoinsSystem;
class LivesSystem;
}  // namespace Fondant::Game::Common

namespace Fondant::Game::Scenes {

// Keeps a counter strip's texts on the lives, the time to the next life and the coins.
class KitCounters : public Lumo::Component {
public:
    Lumo::UI::Text* livesText = nullptr;
    Lumo::UI::Text* countdownText = nullptr;
    Lumo::UI::Text* coinsText = nullptr;

    // Finds the texts of a strip made by KitWidgets::CounterStrip.
    static KitCounters* AddTo(Lumo::Object* strip);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Lumo::Weak<Common::LivesSystem> lives;
    Lumo::Weak<Common::CoinsSystem> coins;
    std::uint32_t livesSubscription = 0;
    std::uint32_t coinsSubscription = 0;
};

}  // namespace Fondant::Game::Scenes
