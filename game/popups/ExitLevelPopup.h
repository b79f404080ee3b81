#pragma once

#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Text;
}
}

namespace Fondant::Game::Popups {

// Play is paused: resume, or leave the level for the level map at the cost of a life (none once
// its goals are met).
class ExitLevelPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/ExitLevelPopup";

    static void Build(Lumo::Object& object);

    void Start() override;
    void Resume();
    void Leave();

private:
    Lumo::UI::Text* warning = nullptr;
};

}  // namespace Fondant::Game::Popups
