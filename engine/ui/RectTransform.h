#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo::UI {

class Canvas;

// Where a rectangle stands in screen space: the screen position of its pivot, its scale in
// screen pixels per own unit, and its rectangle in own units relative to the pivot.
struct RectFrame {
    Vec2 origin;
    Vec2 scale{1, 1};
    Rect rect;

    Vec2 ToScreen(Vec2 local) const { return {origin.x + scale.x * local.x, origin.y + scale.y * local.y}; }
    Rect ScreenRect() const;
};

// The layout of an interface control inside its parent's rectangle. Screen space has its
// origin at the bottom left, y up; one unit of a canvas is ScaleFactor() pixels.
// The object's local scale scales the control about its pivot (and its children with it).
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // pivot relative to the anchor reference point
    Vec2 sizeDelta{100, 100};     // size minus the distance between the anchors
    Vec2 pivot{0.5f, 0.5f};

    // Corners relative to the anchors (lower left / upper right).
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Anchors to the whole parent with the given insets from each edge.
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Keeps the anchors and sets the size along one axis (0 = x, 1 = y).
    void SetSizeWithCurrentAnchors(int axis, float size);

    Rect GetRect() const;  // own units, relative to the pivot
    Vec2 Size() const;
    RectFrame Frame() const;
    // The frame inside a parent frame (walkers that go top-down use this).
    RectFrame FrameIn(const RectFrame& parent) const;
    // Bottom left, top left, top right, bottom right, in screen pixels.
    void GetWorldCorners(Vec2 corners[4]) const;
    Rect ScreenRect() const;
    // A point in this rectangle's own units (relative to its pivot) to screen pixels and back;
    // for an overlay canvas, screen pixels are world space.
    Vec2 LocalToScreen(Vec2 local) const { return Frame().ToScreen(local); }
    Vec2 ScreenToLocal(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screen) const { return ScreenRect().Contains(screen); }

    RectTransform* ParentRect() const;
    Canvas* RootCanvas() const;      // the outermost canvas above (or on) this object
    static RectFrame ScreenFrame();  // the whole screen at one pixel per unit
};

}  // namespace Lumo::UI
