#pragma once

#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
}
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The sound and music switches, and signing out of the account.
class SettingsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/SettingsPopup";

    static void Build(Lumo::Object& object);

    Lumo::UI::Button* soundButton = nullptr;
    Lumo::UI::Button* musicButton = nullptr;
    Lumo::UI::Button* signOutButton = nullptr;

    void ToggleSound();
    void ToggleMusic();
    // Signs the player out through the account services (which restart the game at sign-in).
    void SignOut();

private:
    void ShowSwitches();
};

}  // namespace Fondant::Game::Popups
