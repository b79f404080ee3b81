#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Decides the canvas's pixels per unit. With ScaleWithScreenSize a layout made for the
// reference resolution fills any screen; `matchWidthOrHeight` 0 follows the width, 1 the
// height, values between blend the two in log space.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;  // ConstantPixelSize
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;

    float ScaleFor(float screenWidth, float screenHeight) const;
    float CurrentScale() const;  // for the current screen size
};

}  // namespace Lumo::UI
