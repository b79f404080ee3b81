/*
 * Turns anchors, pivot, position and size into rectangles on the screen. Frame() recurses up the
 * chain of parent rectangles to the whole screen, then FrameIn places each rectangle inside its
 * parent's frame on the way back down. Nothing is cached, so every size or conversion query
 * repeats that climb and sees the current field values.
 */
#include "RectTransform.h"

#include <algorithm>

#include "Canvas.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace Lumo::UI {

Rect RectFrame::ScreenRect() const {
    // A negative scale swaps the corners, hence the min and abs: origin 100, scale -2 and own x
    // from 0 to 10 give 100 and 80, so x is 80 and width 20.
    const Vec2 a = ToScreen({rect.x, rect.y});
    const Vec2 b = ToScreen({rect.XMax(), rect.YMax()});
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vec2 RectTransform::OffsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 value) {
    // Moves the lower left corner while the upper right stays. With pivot 0.5, size 100 and
    // position 0, raising the offset from -50 to -30 shifts by 20: size becomes 80, position 10,
    // and the upper offset is still 50.
    const Vec2 shift = value - OffsetMin();
    sizeDelta = sizeDelta - shift;
    anchoredPosition = anchoredPosition + Vec2{shift.x * (1 - pivot.x), shift.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 value) {
    const Vec2 shift = value - OffsetMax();
    sizeDelta = sizeDelta + shift;
    anchoredPosition = anchoredPosition + Vec2{shift.x * pivot.x, shift.y * pivot.y};
}

void RectTransform::StretchToParent(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Each setter leaves the opposite corner alone, so the second call keeps the first inset.
    // Insets of 10 left and 20 right end as a sizeDelta.x of -30.
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect parent = ParentRect() ? ParentRect()->GetRect() : ScreenFrame().rect;
    if (axis == 0) {
        // The anchors already span part of the parent, so only the rest is stored: parent width
        // 400, anchors 0.25 to 0.75 and size 300 leave 100.
        sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
    }
}

RectFrame RectTransform::ScreenFrame() {
    RectFrame f;
    f.origin = {0, 0};
    f.rect = Rect{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    return f;
}

RectTransform* RectTransform::ParentRect() const {
    const Object* parent = GetObject()->Parent();
    // Looks at the immediate parent only; if that has no RectTransform, the chain ends there and
    // Frame() measures against the screen.
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    for (const Object* o = GetObject(); o; o = o->Parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) {
            // No early exit: later matches overwrite earlier ones, which leaves the outermost
            // canvas.
            root = c;
        }
    }
    return root;
}

RectFrame RectTransform::FrameIn(const RectFrame& parent) const {
    if (const Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        // A root overlay canvas covers the screen, whatever its own fields say.
        const float s = canvas->ScaleFactor();
        const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
        RectFrame f;
        f.scale = {s, s};
        f.origin = {pivot.x * w, pivot.y * h};
        // Dividing by the scale gives canvas units. On a 1920 pixel wide screen with scale 2 and
        // pivot 0.5, the width is 960 and x is -480; from origin 960 the left edge lands on pixel
        // 0.
        f.rect = Rect{-pivot.x * w / s, -pivot.y * h / s, w / s, h / s};
        return f;
    }
    const Rect& p = parent.rect;
    const float ax0 = p.x + anchorMin.x * p.width, ax1 = p.x + anchorMax.x * p.width;
    const float ay0 = p.y + anchorMin.y * p.height, ay1 = p.y + anchorMax.y * p.height;
    const Vec2 size{ax1 - ax0 + sizeDelta.x, ay1 - ay0 + sizeDelta.y};
    // The reference point lies between the anchors at the pivot's fraction, in units relative to
    // the parent's pivot.
    const Vec2 pivotInParent{ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x,
                             ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y};
    const Vec3 local = GetObject()->LocalScale();
    RectFrame f;
    f.origin = parent.ToScreen(pivotInParent);
    // Local scale goes into the frame's scale, not into the rectangle, so Size() is unaffected by
    // it while children inherit it.
    f.scale = {parent.scale.x * local.x, parent.scale.y * local.y};
    f.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return f;
}

RectFrame RectTransform::Frame() const {
    const RectTransform* parent = ParentRect();
    return FrameIn(parent ? parent->Frame() : ScreenFrame());
}

Rect RectTransform::GetRect() const {
    return Frame().rect;
}

Vec2 RectTransform::Size() const {
    const Rect r = GetRect();
    return {r.width, r.height};
}

void RectTransform::GetWorldCorners(Vec2 corners[4]) const {
    const RectFrame f = Frame();
    corners[0] = f.ToScreen({f.rect.x, f.rect.y});
    corners[1] = f.ToScreen({f.rect.x, f.rect.YMax()});
    corners[2] = f.ToScreen({f.rect.XMax(), f.rect.YMax()});
    corners[3] = f.ToScreen({f.rect.XMax(), f.rect.y});
}

Rect RectTransform::ScreenRect() const {
    return Frame().ScreenRect();
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    const RectFrame f = Frame();
    // A zero scale collapses the rectangle to its pivot.
    const float sx = f.scale.x == 0 ? 1 : f.scale.x, sy = f.scale.y == 0 ? 1 : f.scale.y;
    return {(screen.x - f.origin.x) / sx, (screen.y - f.origin.y) / sy};
}

}  // namespace Lumo::UI
