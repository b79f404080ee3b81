#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {

class Graphic;

// A control the event system can press: the base of Button and InputField.
// A press reaches the selectable on the object of the touched graphic or the nearest one above.
class Selectable : public Component {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  // tinted by state; none means no tint
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Own flag, enabled and active, and every canvas group above allows interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }

    // Called by the event system.
    virtual void OnPointerDown() { pressed = true; }
    virtual void OnPointerUp() { pressed = false; }
    virtual void OnPointerClick() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool pressed = false;
};

}  // namespace Lumo::UI
