/*
 * Turns mouse presses and releases into calls on selectables. Update raycasts to the topmost
 * graphic, climbs from it to a selectable, and remembers that one as pressed until the release,
 * which clicks only if it lands on the same control. Selection follows the press and is kept
 * separately. One system is current at a time; the others wait in a list until it is destroyed.
 */
#include "EventSystem.h"

#include <vector>

#include "CanvasWalk.h"
#include "Graphic.h"
#include "Selectable.h"
#include "engine/Input.h"

namespace Lumo::UI {

namespace {
EventSystem* gCurrent = nullptr;
// Every event system made and not yet destroyed, oldest first: the one that takes over is
// found here, not by a walk of every object.
std::vector<EventSystem*> gAll;

// Starts at the graphic's own object and climbs, so the nearest selectable wins: a touch on an
// icon inside a button reaches the button.
Selectable* SelectableAbove(const Graphic* graphic) {
    for (const Object* o = graphic->GetObject(); o; o = o->Parent()) {
        if (Selectable* s = o->GetComponent<Selectable>()) {
            return s;
        }
    }
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::Current() {
    return gCurrent;
}

EventSystem* EventSystem::Ensure() {
    if (gCurrent) {
        return gCurrent;
    }
    // Awake makes the new component current, so nothing is assigned here.
    return Object::Create("EventSystem")->AddComponent<EventSystem>();
}

void EventSystem::Awake() {
    gAll.push_back(this);
    if (!gCurrent) {
        gCurrent = this;
    }
}

void EventSystem::OnDestroy() {
    std::erase(gAll, this);
    if (gCurrent == this) {
        gCurrent = nullptr;
        // Another live event system takes over, as a new scene's would.
        for (EventSystem* other : gAll) {
            // An object already marked as destroyed is skipped, or the role would pass to a system
            // about to go as well.
            if (other != this && !other->GetObject()->IsDestroyed()) {
                gCurrent = other;
                break;
            }
        }
    }
}

// Lets go of the held control without a click, as no Update will see its release. The selection
// stays.
void EventSystem::OnDisable() {
    if (Selectable* p = pressed.Get()) {
        p->OnPointerUp();
    }
    pressed.Reset();
}

Graphic* EventSystem::RaycastTop(Vec2 screen) {
    return RaycastGraphics(screen);
}

Selectable* EventSystem::SelectableAt(Vec2 screen) {
    const Graphic* top = RaycastTop(screen);
    return top ? SelectableAbove(top) : nullptr;
}

bool EventSystem::IsPointerOverControl() const {
    return IsActiveAndEnabled() && RaycastTop(Input::MousePosition()) != nullptr;
}

void EventSystem::SetSelected(Selectable* selectable) {
    Selectable* previous = selected.Get();
    if (previous == selectable) {
        return;
    }
    // Stored before the callbacks because they can call back in: an input field losing focus
    // clears the selection only if it is still the selected one.
    selected = selectable;
    if (previous) {
        previous->OnDeselect();
    }
    // OnDeselect may have selected something else, in which case this control must not be told it
    // is selected.
    if (selectable && selected.Get() == selectable) {
        selectable->OnSelect();
    }
}

void EventSystem::Update() {
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (!down && !up) {
        return;
    }
    Selectable* hit = SelectableAt(Input::MousePosition());
    if (down) {
        if (Selectable* old = pressed.Get()) {
            old->OnPointerUp();
        }
        pressed.Reset();
        if (hit && hit->IsInteractable()) {
            pressed = hit;
            hit->OnPointerDown();
            SetSelected(hit);
        } else {
            // A press on nothing, or on a control that is not interactable, drops the selection;
            // this is how a press elsewhere ends text editing.
            SetSelected(nullptr);
        }
    }
    // Handled after the press, so a tap that goes down and up within one frame still clicks.
    if (up) {
        Selectable* p = pressed.Get();
        // Cleared before the callbacks, so a handler that asks for Pressed() no longer sees this
        // control.
        pressed.Reset();
        if (p) {
            p->OnPointerUp();
            if (p == hit && p->IsInteractable()) {
                p->OnPointerClick();
            }
        }
    }
}

}  // namespace Lumo::UI
