#pragma once

#include <cstdint>

#include "common/CounterWatch.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Lumo::UI {
class Text;
}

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
    Common::CounterWatch watch;
};

}  // namespace Fondant::Game::Scenes
