#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Lumo::UI {

class Graphic;
class Selectable;

// Hands the pointer to interface controls. Each frame with a press or a release it finds the
// topmost graphic that takes touches under the pointer (canvases by sorting order, then later
// siblings over earlier ones) and gives the press to its selectable. Disabled, it does nothing:
// no control is pressed or clicked.
class EventSystem : public Component {
public:
    static EventSystem* Current();
    // The current event system, made on an object "EventSystem" when there is none.
    static EventSystem* Ensure();

    // The topmost graphic that takes touches at a screen point, or none.
    static Graphic* RaycastTop(Vec2 screen);
    // The selectable that would take a press at a screen point, or none (a touch-taking
    // graphic without a selectable swallows the press).
    static Selectable* SelectableAt(Vec2 screen);
    // True when enabled and a touch-taking control is under the pointer.
    bool IsPointerOverControl() const;

    Selectable* Pressed() const { return pressed.Get(); }
    Selectable* Selected() const { return selected.Get(); }
    void SetSelected(Selectable* selectable);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;

private:
    Weak<Selectable> pressed;
    Weak<Selectable> selected;
};

}  // namespace Lumo::UI
