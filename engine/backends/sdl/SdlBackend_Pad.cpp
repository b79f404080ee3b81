// Game controllers through SDL's game controller layer: every pad SDL knows a mapping for is
// opened when it appears and closed when it goes, and its buttons and left stick become the
// engine's pad input.
#include <algorithm>

#include "SdlBackend_local.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace Lumo {

namespace {

// Returns false for a button with no case, such as the guide button or a stick click, and then
// leaves `out` unwritten, so the caller may read it only after true.
bool MapPadButton(Uint8 button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::Right;
            return true;
        default:
            return false;
    }
}

float AxisValue(Sint16 value) {
    // Sint16 reaches one step further down than up: -32768 / 32767 falls just below -1 and the
    // clamp brings it back, while 16384 gives about 0.5.
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

void SdlBackend::Impl::OpenPads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The game plays on without pads.
        Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
        return;
    }
    // Set only after a successful init, so that ClosePads quits the subsystem no more often than
    // it was started.
    padsOpen = true;
    // Pads already plugged in arrive as "added" events on the first poll.
}

void SdlBackend::Impl::ClosePads() {
    // The pads are closed while their subsystem is still running. A second call finds the map
    // empty and the flag false, and does nothing.
    for (auto& [id, pad] : pads) {
        SDL_GameControllerClose(pad);
    }
    pads.clear();
    if (padsOpen) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsOpen = false;
    }
}

bool SdlBackend::Impl::HandlePadEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event `which` is a device index, good only for opening. The later events
            // carry the instance id, so the map is keyed by the id read from the opened pad.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                Log::Warning(std::string("A game controller could not be opened: ") + SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // SDL counts the opens of one device, so the close below gives back only the extra one
            // and the pad in the map stays open.
            if (pads.count(id)) {
                SDL_GameControllerClose(pad);  // told twice (a mapping added for a plugged pad)
                return true;
            }
            pads[id] = pad;
            // SDL returns null when it has no name for the pad, and a null must not reach the
            // string.
            const char* name = SDL_GameControllerName(pad);
            Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
            Input::QueuePadAdded();
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Here `which` is the instance id. An id that is not in the map, as after a failed
            // open, queues nothing, so a removal is reported only for a pad whose arrival was.
            const auto it = pads.find(e.cdevice.which);
            if (it != pads.end()) {
                SDL_GameControllerClose(it->second);
                pads.erase(it);
                Log::Info("Game controller disconnected");
                Input::QueuePadRemoved();
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton button;
            // The order matters: `button` has a value only once MapPadButton has returned true.
            // The pad's id is not passed on, so the presses of all open pads arrive alike.
            if (pads.count(e.cbutton.which) && MapPadButton(e.cbutton.button, button)) {
                Input::QueuePadButton(button, e.cbutton.state == SDL_PRESSED);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (!pads.count(e.caxis.which)) {
                return true;
            }
            // The right stick and the triggers match neither branch and are dropped. No dead zone
            // is applied here, so small drifts of the stick are queued too.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                Input::QueuePadAxis(PadAxis::LeftX, AxisValue(e.caxis.value));
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL counts down as positive; the engine's y points up.
                Input::QueuePadAxis(PadAxis::LeftY, -AxisValue(e.caxis.value));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace Lumo
