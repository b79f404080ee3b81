#pragma once

#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
}
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The sound and music switches.
class SettingsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/SettingsPopup";

    static void Build(Lumo::Object& object);

    Lumo::UI::Button* soundButton = nullptr;
    Lumo::UI::Button* musicButton = nullptr;

    void ToggleSound();
    void ToggleMusic();

private:
    void ShowSwitches();
};

}  // namespace Fondant::Game::Popups
