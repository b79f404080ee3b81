/*
 * Works out the pixels per canvas unit from a screen size and the reference resolution.
 * CurrentScale hands the present screen size to ScaleFor, which changes no state and so can be
 * asked about any size.
 */
#include "CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"

namespace Lumo::UI {

float CanvasScaler::ScaleFor(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        return scaleFactor;
    }
    // At least 1, so a zero reference never divides.
    const float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(w / rw, h / rh);
        case ScreenMatchMode::Shrink:
            return std::max(w / rw, h / rh);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space keeps a screen twice as wide and half as high at scale 1 for 0.5.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For 1600x300 against 800x600 the logs are 1 and -1; a match of 0.5 gives 0, so scale 1.
    const float logW = std::log2(w / rw), logH = std::log2(h / rh);
    return std::exp2(logW + (logH - logW) * match);
}

float CanvasScaler::CurrentScale() const {
    return ScaleFor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

}  // namespace Lumo::UI
