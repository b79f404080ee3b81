#pragma once

#include "Component.h"
#include "Math.h"

namespace Lumo {

// Axis-aligned box in the object's space (scaled by its world scale, rotation ignored).
class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    Rect WorldBounds() const;

protected:
    // Only colliders on the board take part: pooled copies waiting in their pools are skipped
    // by not being listed at all.
    void OnEnable() override;
    void OnDisable() override;
};

class Physics2D {
public:
    // The collider under a world point (enabled, on an active object), or null. Where
    // colliders overlap, the most recently created one wins.
    static BoxCollider2D* OverlapPoint(Vec2 worldPoint);
};

}  // namespace Lumo
