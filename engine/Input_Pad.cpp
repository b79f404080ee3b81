// Game controllers in the engine's terms: the buttons held and pressed this frame, the left
// stick read as four directions with a dead zone, and held directions repeating like keys.
#include <algorithm>
#include <cmath>

#include "Engine_local.h"
#include "Input.h"

namespace Lumo {

namespace {

PadState& Pad() {
    return Detail::InputData().pad;
}

int Index(PadButton button) {
    // Clamping keeps a value cast from outside the enum within the button arrays: -1 lands on A,
    // 12 on Right.
    return std::clamp(static_cast<int>(button), 0, PadButtonCount - 1);
}

bool IsDirection(int button) {
    // Relies on Up, Down, Left and Right being consecutive in PadButton (8 to 11); keep them
    // together when adding buttons.
    return button >= Index(PadButton::Up) && button <= Index(PadButton::Right);
}

// The stick's direction: the axis it leans furthest along, once past the dead zone. A lean
// already taken stays until it falls back a little inside the zone, so a stick resting on the
// edge does not flicker between pressed and released.
int StickDirection(const PadState& pad) {
    const float zone = Input::Feel(pad.sensitivity).deadZone;
    const float x = pad.axes[0];
    const float y = pad.axes[1];
    const auto along = [&](int direction) {
        switch (static_cast<PadButton>(direction)) {
            case PadButton::Up:
                return y;
            case PadButton::Down:
                return -y;
            case PadButton::Left:
                return -x;
            default:
                return x;
        }
    };
    // With the Normal zone of 0.4, a stick pushed up becomes Up at 0.4 and stays Up until it falls
    // below about 0.32.
    if (pad.stickDirection >= 0 && along(pad.stickDirection) >= zone * 0.8f) {
        // Up and Down come before Left and Right in the enum, so this picks the axis across the
        // current direction. That axis has to lean strictly further to take over; an equal lean
        // keeps the direction.
        const float other = pad.stickDirection <= Index(PadButton::Down) ? std::abs(x) : std::abs(y);
        if (other <= along(pad.stickDirection)) {
            return pad.stickDirection;
        }
    }
    if (std::max(std::abs(x), std::abs(y)) < zone) {
        return -1;
    }
    // A fresh exact diagonal goes to the vertical axis: x = 0.5, y = 0.5 gives Up.
    if (std::abs(y) >= std::abs(x)) {
        return Index(y > 0 ? PadButton::Up : PadButton::Down);
    }
    return Index(x > 0 ? PadButton::Right : PadButton::Left);
}

bool DirectionHeld(const PadState& pad, int direction) {
    return pad.buttons[direction] || pad.stickDirection == direction;
}

// There is a single repeat slot, so the newest direction pressed takes it over and restarts the
// delay. Other buttons leave a running repeat alone.
void Pressed(PadState& pad, int button) {
    pad.down[button] = true;
    Detail::InputData().lastDevice = InputDevice::Pad;
    if (IsDirection(button)) {
        pad.repeating = button;
        pad.repeatAt = Detail::Clock().realtime + Input::Feel(pad.sensitivity).repeatDelay;
    }
}

}  // namespace

namespace Detail {

void ApplyPadEvent(const InputState::Event& event) {
    PadState& pad = Pad();
    switch (event.kind) {
        case InputState::Event::Pad: {
            const int button = Index(event.padButton);
            // Only a change from released to held is a press, so this check must come before the
            // held state is overwritten. A release later in the same queue leaves `down` set, so a
            // quick tap still registers.
            if (event.padDown && !pad.buttons[button]) {
                Pressed(pad, button);
            }
            pad.buttons[button] = event.padDown;
            break;
        }
        case InputState::Event::PadStick:
            // Stick events carry the axis value in the `scroll` field.
            pad.axes[event.padAxis == PadAxis::LeftY ? 1 : 0] = std::clamp(event.scroll, -1.0f, 1.0f);
            break;
        case InputState::Event::PadAdded:
            ++pad.connected;
            break;
        case InputState::Event::PadRemoved:
            // While another pad remains, held buttons and axes are kept, since the pads share one
            // state.
            pad.connected = std::max(0, pad.connected - 1);
            if (pad.connected == 0) {
                // Nothing stays held on a pad that went away.
                std::fill(std::begin(pad.buttons), std::end(pad.buttons), false);
                // Centring the axes lets the next ApplyPadFrame drop the stick's direction and end
                // its repeat.
                pad.axes[0] = pad.axes[1] = 0;
            }
            break;
        default:
            break;
    }
}

// Works on the state left by the queued events: the stick's direction is settled first, because
// the repeat check below depends on what is still held.
void ApplyPadFrame() {
    PadState& pad = Pad();
    const int stick = StickDirection(pad);
    if (stick != pad.stickDirection) {
        pad.stickDirection = stick;
        // If the d-pad already pressed this direction in the same frame, the stick adds no second
        // press and does not restart the delay.
        if (stick >= 0 && !pad.down[stick]) {
            Pressed(pad, stick);
        }
    }
    // The repeat goes on while either the d-pad or the stick holds the direction, so letting go of
    // one is not enough to end it.
    if (pad.repeating >= 0 && !DirectionHeld(pad, pad.repeating)) {
        pad.repeating = -1;
    }
    const double now = Clock().realtime;
    // At Normal, a press at 10.00 s repeats from 10.38 s and next from 10.51 s. If the frame after
    // the press comes only at 11.00 s, it fires once and sets `repeatAt` to 11.00, not 10.51, so
    // the backlog is dropped.
    if (pad.repeating >= 0 && !pad.down[pad.repeating] && now >= pad.repeatAt) {
        pad.down[pad.repeating] = true;
        // One repeat a frame at most: a long frame does not fire a burst.
        pad.repeatAt = std::max(pad.repeatAt + Input::Feel(pad.sensitivity).repeatInterval, now);
        InputData().lastDevice = InputDevice::Pad;
    }
}

}  // namespace Detail

bool Input::GetPadButtonDown(PadButton button) {
    return Pad().down[Index(button)];
}

bool Input::GetPadButton(PadButton button) {
    const int index = Index(button);
    return IsDirection(index) ? DirectionHeld(Pad(), index) : Pad().buttons[index];
}

float Input::GetPadAxis(PadAxis axis) {
    return Pad().axes[axis == PadAxis::LeftY ? 1 : 0];
}

int Input::PadCount() {
    return Pad().connected;
}

InputDevice Input::LastDevice() {
    return Detail::InputData().lastDevice;
}

StickSensitivity Input::GetStickSensitivity() {
    return Pad().sensitivity;
}

void Input::SetStickSensitivity(StickSensitivity sensitivity) {
    // Applies from the next reading of the stick; a repeat already scheduled keeps its time.
    Pad().sensitivity = sensitivity;
}

StickFeel Input::Feel(StickSensitivity sensitivity) {
    switch (sensitivity) {
        case StickSensitivity::Low:
            return {0.6f, 0.5f, 0.2f};
        case StickSensitivity::High:
            return {0.25f, 0.28f, 0.08f};
        default:
            return {0.4f, 0.38f, 0.13f};
    }
}

void Input::QueuePadButton(PadButton button, bool down) {
    InputState::Event event{InputState::Event::Pad, Detail::InputData().position, 0, {}, Key::Return};
    event.padButton = button;
    event.padDown = down;
    Detail::InputData().queue.push_back(event);
}

void Input::QueuePadAxis(PadAxis axis, float value) {
    InputState::Event event{InputState::Event::PadStick, Detail::InputData().position, 0, {}, Key::Return};
    event.padAxis = axis;
    // NaN would pass through std::clamp unchanged, so non-finite values become a centred stick
    // here; the range itself is enforced in ApplyPadEvent.
    event.scroll = std::isfinite(value) ? value : 0;
    Detail::InputData().queue.push_back(event);
}

void Input::QueuePadAdded() {
    Detail::InputData().queue.push_back(
        {InputState::Event::PadAdded, Detail::InputData().position, 0, {}, Key::Return});
}

void Input::QueuePadRemoved() {
    Detail::InputData().queue.push_back(
        {InputState::Event::PadRemoved, Detail::InputData().position, 0, {}, Key::Return});
}

}  // namespace Lumo
