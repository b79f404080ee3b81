#pragma once

#include <string_view>

#include "engine/Input.h"
#include "engine/ui/NavigationInput.h"

namespace Fondant::Core {

// What the player asks of the game this frame, from the keyboard or a pad alike: the screens
// read these instead of single keys, so every path a key reaches a pad reaches too. The game
// lies under the host's own screens: while one shows, none of these answers yes.
class PlayerInput {
public:
    static bool Left() { return Lumo::UI::NavigationInput::Left(); }  // Left arrow, d-pad or stick
    static bool Right() { return Lumo::UI::NavigationInput::Right(); }
    static bool Up() { return Lumo::UI::NavigationInput::Up(); }
    static bool Down() { return Lumo::UI::NavigationInput::Down(); }
    static bool Next() { return Lumo::UI::NavigationInput::Next(); }  // Tab: the next button of a popup
    static bool Pick() { return Lumo::UI::NavigationInput::Pick(); }  // Space or Enter, or A
    static bool Back() { return Lumo::UI::NavigationInput::Back(); }  // Escape, or B
    // B alone (a text field keeps Escape for itself)
    static bool PadBack() { return Lumo::UI::NavigationInput::PadBack(); }
    static bool Pause();  // Start
    static bool PageUp();    // the right shoulder
    static bool PageDown();  // the left shoulder
    // The pad was touched more recently than the keyboard or the mouse: prompts name its buttons.
    static bool PadInUse();
    static bool Typing() { return Lumo::UI::NavigationInput::Typing(); }  // a text field takes the keys

    // The stick's sensitivity, kept in the settings store as "Low", "Normal" or "High".
    static constexpr const char* SensitivityKey = "stick_sensitivity";
    static Lumo::StickSensitivity Sensitivity();
    static void SetSensitivity(Lumo::StickSensitivity sensitivity);
    // Hands the stored sensitivity to the engine.
    static void Apply();
    static std::string_view SensitivityName(Lumo::StickSensitivity sensitivity);
};

}  // namespace Fondant::Core
