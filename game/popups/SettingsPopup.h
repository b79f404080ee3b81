#pragma once

#include "engine/Translation.h"
#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
}
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The sound, music and motion switches, the text size, the pad's stick sensitivity, the language,
// and signing out of the account.
class SettingsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/SettingsPopup";
    static constexpr float SwitchWidth = 600;

    static void Build(Lumo::Object& object);

    Lumo::UI::Button* soundButton = nullptr;
    Lumo::UI::Button* musicButton = nullptr;
    Lumo::UI::Button* motionButton = nullptr;
    Lumo::UI::Button* textSizeButton = nullptr;
    Lumo::UI::Button* stickButton = nullptr;
    Lumo::UI::Button* signOutButton = nullptr;
    Lumo::UI::Button* languageButton = nullptr;

    void ToggleSound();
    void ToggleMusic();
    // Full or reduced motion (no shake, nothing flying, shorter bursts).
    void ToggleMotion();
    // Text at 100, 125 and 150 %, in turn; every screen follows at once.
    void NextTextSize();
    // Low, Normal, High and round again: how far the stick leans before it moves the focus.
    void NextStickSensitivity();
    // The next language: the desktop's ("System"), English, Deutsch, Español. The popup words
    // itself anew at once; the screen behind it is built again in the new language as the popup
    // closes on the home screen, and from the next screen on in a level.
    void NextLanguage();
    void Close() override;
    // Signs the player out through the account services (which restart the game at sign-in).
    void SignOut();

private:
    void ShowSwitches();
    Lumo::Language builtIn = Lumo::Language::English;
};

}  // namespace Fondant::Game::Popups
