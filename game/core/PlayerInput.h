#pragma once

#include <string_view>

#include "engine/Input.h"

namespace Fondant::Core {

// What the player asks for this frame, from the keyboard or a pad alike: the screens read
// these instead of single keys, so every path a key reaches a pad reaches too.
// While a text field has the keyboard, its keys are its own: only the pad's buttons count.
class PlayerInput {
public:
    static bool Left();   // Left arrow, or the pad's d-pad or stick
    static bool Right();
    static bool Up();
    static bool Down();
    static bool Next();   // Tab: the next button of a popup
    static bool Pick();   // Space or Enter, or A
    static bool Back();   // Escape, or B
    static bool PadBack();  // B alone (a text field keeps Escape for itself)
    static bool Pause();  // Start
    static bool PageUp();    // the right shoulder
    static bool PageDown();  // the left shoulder
    // The pad was touched more recently than the keyboard or the mouse: prompts name its buttons.
    static bool PadInUse();
    static bool Typing();  // a focused text field takes the keys

    // The stick's sensitivity, kept in the settings store as "Low", "Normal" or "High".
    static constexpr const char* SensitivityKey = "stick_sensitivity";
    static Lumo::StickSensitivity Sensitivity();
    static void SetSensitivity(Lumo::StickSensitivity sensitivity);
    // Hands the stored sensitivity to the engine.
    static void Apply();
    static std::string_view SensitivityName(Lumo::StickSensitivity sensitivity);
};

}  // namespace Fondant::Core
