#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {

class Canvas;
class RectTransform;

// Something a canvas draws inside its rectangle. A graphic with `raycastTarget` takes touches:
// it hides the controls under it from the event system.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Set by a selectable that uses this graphic to show its state (pressed, disabled).
    Color tint = Color::White();

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;

protected:
    void Awake() override;
};

}  // namespace Lumo::UI
