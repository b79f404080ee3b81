#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {
class RectTransform;
}

namespace Fondant::Core {

// Shrinks a rectangle uniformly so that it fits an available size; never enlarges it.
class FitUi {
public:
    // Returns the scale applied (0 for a rectangle without area).
    static float ApplyScale(Lumo::UI::RectTransform* layout, Lumo::Vec2 available);
};

// Keeps a fixed-size block (a popup's panel, a screen's design frame) centred in the screen's
// safe area and shrunk to fit it, less `margin` canvas units on every side. The block's parent
// must cover the canvas.
class SafeAreaFit : public Lumo::Component {
public:
    float margin = 0;
    float AppliedScale() const { return appliedScale; }
    void Apply();

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    Lumo::Rect lastParent;
    Lumo::Rect lastSafeArea;
    float appliedScale = 1;
};

}  // namespace Fondant::Core
