/*
 * Answers menu navigation questions from this frame's key and button presses. The direction, pick
 * and back queries go through KeyDown or PadDown, which add the conditions: a focused text field
 * silences keys but not pad buttons, and an active top layer silences both for readers outside it.
 * The top layer is the one piece of shared state, and it is looked up afresh on each query.
 */
#include "engine/ui/NavigationInput.h"

#include "engine/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace Lumo::UI {

namespace {

Weak<Object> gTopLayer;

bool KeyDown(Key key, const Object* reader) {
    return Input::GetKeyDown(key) && !NavigationInput::Typing() && NavigationInput::Reaches(reader);
}

bool PadDown(PadButton button, const Object* reader) {
    return Input::GetPadButtonDown(button) && NavigationInput::Reaches(reader);
}

}  // namespace

bool NavigationInput::Typing() {
    auto* es = EventSystem::Current();
    auto* field = es ? dynamic_cast<InputField*>(es->Selected()) : nullptr;
    return field && field->IsFocused();
}

void NavigationInput::SetTopLayer(Object* layer) {
    gTopLayer = layer;
}

bool NavigationInput::Reaches(const Object* reader) {
    // A null from the weak handle counts as no layer, the same as an inactive one.
    const Object* layer = gTopLayer.Get();
    if (!layer || !layer->ActiveInHierarchy()) {
        return true;
    }
    // The walk starts at the reader itself, so the layer counts as inside itself; a null reader
    // skips the loop and is refused.
    for (const Object* o = reader; o; o = o->Parent()) {
        if (o == layer) {
            return true;
        }
    }
    return false;
}

bool NavigationInput::Left(const Object* reader) {
    return KeyDown(Key::Left, reader) || PadDown(PadButton::Left, reader);
}
bool NavigationInput::Right(const Object* reader) {
    return KeyDown(Key::Right, reader) || PadDown(PadButton::Right, reader);
}
bool NavigationInput::Up(const Object* reader) {
    return KeyDown(Key::Up, reader) || PadDown(PadButton::Up, reader);
}
bool NavigationInput::Down(const Object* reader) {
    return KeyDown(Key::Down, reader) || PadDown(PadButton::Down, reader);
}
bool NavigationInput::Next(const Object* reader) {
    return KeyDown(Key::Tab, reader);
}
bool NavigationInput::Pick(const Object* reader) {
    return KeyDown(Key::Space, reader) || KeyDown(Key::Return, reader) || PadDown(PadButton::A, reader);
}
bool NavigationInput::Back(const Object* reader) {
    // While a field is being typed in, KeyDown refuses Escape, yet B still answers through
    // PadBack.
    return KeyDown(Key::Escape, reader) || PadBack(reader);
}
bool NavigationInput::PadBack(const Object* reader) {
    return PadDown(PadButton::B, reader);
}

}  // namespace Lumo::UI
