#pragma once

#include "popups/Popup.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Popups {

// Play is paused: resume, or leave the level for the level map at the cost of a life.
class ExitLevelPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/ExitLevelPopup";

    static void Build(Lumo::Object& object);

    void Resume();
    void Leave();
};

}  // namespace Fondant::Game::Popups
