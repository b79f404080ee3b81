#include "core/PlayerInput.h"

#include <string>

#include "engine/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/Translation.h"

namespace Fondant::Core {

using Lumo::Input;
using Lumo::Key;
using Lumo::PadButton;
using Lumo::StickSensitivity;

namespace {
bool KeyDown(Key key) {
    return Input::GetKeyDown(key) && !PlayerInput::Typing();
}
}  // namespace

bool PlayerInput::Typing() {
    auto* es = Lumo::UI::EventSystem::Current();
    auto* field = es ? dynamic_cast<Lumo::UI::InputField*>(es->Selected()) : nullptr;
    return field && field->IsFocused();
}

bool PlayerInput::Left() {
    return KeyDown(Key::Left) || Input::GetPadButtonDown(PadButton::Left);
}
bool PlayerInput::Right() {
    return KeyDown(Key::Right) || Input::GetPadButtonDown(PadButton::Right);
}
bool PlayerInput::Up() {
    return KeyDown(Key::Up) || Input::GetPadButtonDown(PadButton::Up);
}
bool PlayerInput::Down() {
    return KeyDown(Key::Down) || Input::GetPadButtonDown(PadButton::Down);
}
bool PlayerInput::Next() {
    return KeyDown(Key::Tab);
}
bool PlayerInput::Pick() {
    return KeyDown(Key::Space) || KeyDown(Key::Return) || Input::GetPadButtonDown(PadButton::A);
}
bool PlayerInput::Back() {
    return KeyDown(Key::Escape) || PadBack();
}
bool PlayerInput::PadBack() {
    return Input::GetPadButtonDown(PadButton::B);
}
bool PlayerInput::Pause() {
    return Input::GetPadButtonDown(PadButton::Start);
}
bool PlayerInput::PageUp() {
    return Input::GetPadButtonDown(PadButton::RightShoulder);
}
bool PlayerInput::PageDown() {
    return Input::GetPadButtonDown(PadButton::LeftShoulder);
}
bool PlayerInput::PadInUse() {
    return Input::LastDevice() == Lumo::InputDevice::Pad;
}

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
