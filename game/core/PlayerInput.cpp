/*
 * Answers pad questions for the screens and carries the stick sensitivity between the settings
 * store and the engine. Setting it writes the name to the store, saves, then applies by reading
 * the store back, so the engine gets what the store holds.
 */
#include "core/PlayerInput.h"

#include <string>

#include "engine/Settings.h"
#include "engine/Translation.h"

namespace Fondant::Core {

using Lumo::Input;
using Lumo::PadButton;
using Lumo::StickSensitivity;

namespace {
// Start and both shoulder buttons share this gate: a press counts only when Reaches agrees as
// well.
bool PadDown(PadButton button) {
    return Input::GetPadButtonDown(button) && Lumo::UI::NavigationInput::Reaches(nullptr);
}
}  // namespace

bool PlayerInput::Pause() {
    return PadDown(PadButton::Start);
}
bool PlayerInput::PageUp() {
    return PadDown(PadButton::RightShoulder);
}
bool PlayerInput::PageDown() {
    return PadDown(PadButton::LeftShoulder);
}
bool PlayerInput::PadInUse() {
    return Input::LastDevice() == Lumo::InputDevice::Pad;
}

// These names are also the stored values, so changing one makes settings saved under the old name
// read as Normal.
std::string_view PlayerInput::SensitivityName(StickSensitivity sensitivity) {
    switch (sensitivity) {
        case StickSensitivity::Low:
            return N_("Low");
        case StickSensitivity::High:
            return N_("High");
        default:
            return N_("Normal");
    }
}

StickSensitivity PlayerInput::Sensitivity() {
    const std::string stored = Lumo::Settings::GetString(SensitivityKey, "Normal");
    for (const StickSensitivity s : {StickSensitivity::Low, StickSensitivity::High}) {
        if (stored == SensitivityName(s)) {
            return s;
        }
    }
    return StickSensitivity::Normal;
}

void PlayerInput::SetSensitivity(StickSensitivity sensitivity) {
    Lumo::Settings::SetString(SensitivityKey, SensitivityName(sensitivity));
    Lumo::Settings::Save();
    Apply();
}

void PlayerInput::Apply() {
    Input::SetStickSensitivity(Sensitivity());
}

}  // namespace Fondant::Core
