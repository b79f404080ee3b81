/*
 * Shrinks a layout to fit an area without enlarging it, and centres it in the part of its parent
 * that lies inside the screen's safe area. SafeAreaFit checks on enable and in each LateUpdate,
 * but lays out again only when the parent's pixels or the safe area changed. The scale comes
 * first, because the position depends on it.
 */
#include "core/FitUi.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Fondant::Core {

float FitUi::ApplyScale(Lumo::UI::RectTransform* layout, Lumo::Vec2 available) {
    if (!layout) {
        return 0;
    }
    const Lumo::Vec2 size = layout->Size();
    float scale = 0;
    if (size.x > 0 && size.y > 0) {
        // The tighter axis decides: a 400 by 300 layout in a 200 by 300 area gives min(0.5, 1) =
        // 0.5. Larger areas are capped at 1, and a negative size, as left by margins wider than
        // the area, gives 0.
        const float s = std::min(available.x / size.x, available.y / size.y);
        scale = s >= 0 ? std::min(s, 1.0f) : 0.0f;
    }
    Lumo::Object* object = layout->GetObject();
    if (object->LocalScale().x != scale) {
        object->SetLocalScale({scale, scale, 1});
    }
    return scale;
}

void SafeAreaFit::OnEnable() {
    // Forgetting the parent's rectangle makes the comparison in Apply fail for a parent of real
    // size, so a re-enabled block is laid out even on an unchanged screen.
    lastParent = {};
    Apply();
}

void SafeAreaFit::LateUpdate() {
    Apply();
}

void SafeAreaFit::Apply() {
    auto* rect = GetComponent<Lumo::UI::RectTransform>();
    const Lumo::UI::RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    if (!parent) {
        return;
    }
    const Lumo::UI::RectFrame frame = parent->Frame();
    const Lumo::Rect parentPixels = frame.ScreenRect();
    const Lumo::Rect safe = Lumo::Screen::SafeArea();
    if (parentPixels == lastParent && safe == lastSafeArea) {
        return;
    }
    lastParent = parentPixels;
    lastSafeArea = safe;
    if (frame.scale.x <= 0 || frame.scale.y <= 0) {
        return;
    }
    // The safe area in the parent's own units, clipped to the parent.
    const Lumo::Vec2 a = parent->ScreenToLocal(
        {std::max(safe.XMin(), parentPixels.XMin()), std::max(safe.YMin(), parentPixels.YMin())});
    const Lumo::Vec2 b = parent->ScreenToLocal(
        {std::min(safe.XMax(), parentPixels.XMax()), std::min(safe.YMax(), parentPixels.YMax())});
    Lumo::Rect area{a.x, a.y, b.x - a.x, b.y - a.y};
    // When the safe area and the parent do not overlap, the clipped size is zero or negative; the
    // whole parent is used instead.
    if (area.width <= 0 || area.height <= 0) {
        area = frame.rect;
    }
    // The margin comes off both sides: a 300 wide area with a margin of 10 leaves 280.
    appliedScale = FitUi::ApplyScale(rect, {area.width - 2 * margin, area.height - 2 * margin});
    // Centre the block in the area: its pivot goes where the area's centre is, measured from
    // the block's anchor point in the parent.
    const Lumo::Rect& p = frame.rect;
    // The anchor point lies between the two anchors at the pivot's fraction. In a parent from -200
    // to 200, anchors 0 and 1 with pivot 0.5 give -200 + 400 * 0.5 = 0.
    const Lumo::Vec2 anchor{
        p.x + p.width * (rect->anchorMin.x + (rect->anchorMax.x - rect->anchorMin.x) * rect->pivot.x),
        p.y + p.height * (rect->anchorMin.y + (rect->anchorMax.y - rect->anchorMin.y) * rect->pivot.y)};
    const Lumo::Vec2 size = rect->Size();
    // The distance from pivot to centre shrinks with the block: pivot 0, width 400 and scale 0.5
    // give 0.5 * 400 * 0.5 = 100, so the pivot is placed 100 left of the area's centre.
    const Lumo::Vec2 centreOffset{(0.5f - rect->pivot.x) * size.x * appliedScale,
                                  (0.5f - rect->pivot.y) * size.y * appliedScale};
    rect->anchoredPosition = {area.Center().x - anchor.x - centreOffset.x,
                              area.Center().y - anchor.y - centreOffset.y};
}

}  // namespace Fondant::Core
