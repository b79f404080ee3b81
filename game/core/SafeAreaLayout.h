#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {
class Canvas;
class RectTransform;
}  // namespace Lumo::UI

namespace Fondant::Core {

// Pins its rectangle to the part of the screen's safe area that lies inside its canvas: the
// anchors follow the safe area, the offsets stay zero. Re-applies only when the canvas
// rectangle or the safe area changed.
class SafeAreaLayout : public Lumo::Component {
public:
    Lumo::UI::RectTransform* content = nullptr;
    Lumo::UI::Canvas* canvas = nullptr;
    Lumo::Rect lastViewport;
    Lumo::Rect lastSafeArea;

    void Apply();

protected:
    void OnEnable() override;
    void LateUpdate() override;
};

}  // namespace Fondant::Core
