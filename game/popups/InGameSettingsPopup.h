#pragma once

#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class RectTransform;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The pause menu of a level: a column of buttons (resume, music, sound, leave) that stands
// above the pause button in the footer. The HUD layout places it.
class InGameSettingsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/InGameSettingsPopup";
    // Left edge of the button column, from the menu's own left edge.
    // Room at either side for the focused button, which grows about its centre by a tenth of
    // its width (22), and the panel's rim (about 26) that it must not cover.
    static constexpr float ColumnInset = 60;
    static constexpr float ButtonWidth = 440;
    static constexpr float ButtonHeight = 112;
    static constexpr float ButtonGap = 22;

    static void Build(Lumo::Object& object);

    Lumo::UI::Button* resumeButton = nullptr;
    Lumo::UI::Button* musicButton = nullptr;
    Lumo::UI::Button* soundButton = nullptr;
    Lumo::UI::Button* leaveButton = nullptr;

    // The x of the button column relative to the menu's anchor.
    float ButtonColumnX() const;

    void Resume();
    void ToggleMusic();
    void ToggleSound();
    // Asks first: leaving costs a life.
    void Leave();

private:
    void ShowSwitches();
};

}  // namespace Fondant::Game::Popups
