/*
 * Turns the overlap of safe area and canvas into anchor fractions of the canvas. OnEnable looks up
 * the rectangle and its canvas, then each LateUpdate runs Apply again, which returns early while
 * both input rectangles are unchanged.
 */
#include "core/SafeAreaLayout.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Fondant::Core {

void SafeAreaLayout::OnEnable() {
    content = GetComponent<Lumo::UI::RectTransform>();
    canvas = content ? content->RootCanvas() : nullptr;
    Apply();
}

void SafeAreaLayout::LateUpdate() {
    Apply();
}

void SafeAreaLayout::Apply() {
    if (!content) {
        return;
    }
    if (!canvas) {
        canvas = content->RootCanvas();
    }
    const auto* canvasRect = canvas ? canvas->GetComponent<Lumo::UI::RectTransform>() : nullptr;
    const Lumo::Rect p = canvasRect ? canvasRect->ScreenRect() : Lumo::UI::RectTransform::ScreenFrame().rect;
    const Lumo::Rect s = Lumo::Screen::SafeArea();
    // Leaves before the last values are stored, so a canvas with no size yet is tried again next
    // frame, and the divisions below never see zero.
    if (p.width <= 0 || p.height <= 0) {
        return;
    }
    if (p == lastViewport && s == lastSafeArea) {
        return;
    }
    lastViewport = p;
    lastSafeArea = s;
    float xMin = std::max(s.XMin(), p.XMin());
    float yMin = std::max(s.YMin(), p.YMin());
    float xMax = std::min(s.XMax(), p.XMax());
    float yMax = std::min(s.YMax(), p.YMax());
    if (xMin >= xMax || yMin >= yMax) {
        // A safe area off the canvas says nothing useful: use the whole canvas.
        xMin = p.XMin();
        yMin = p.YMin();
        xMax = p.XMax();
        yMax = p.YMax();
    }
    // A canvas 1000 wide at x 0 with a safe area from 50 to 950 gets x anchors 0.05 and 0.95.
    content->anchorMin = {(xMin - p.x) / p.width, (yMin - p.y) / p.height};
    content->anchorMax = {(xMax - p.x) / p.width, (yMax - p.y) / p.height};
    content->SetOffsetMin({0, 0});
    content->SetOffsetMax({0, 0});
}

}  // namespace Fondant::Core
