#pragma once

#include "Component.h"
#include "Math.h"

namespace Lumo {

// Orthographic camera. Its pixel rectangle is its normalised viewport rect times the screen.
class Camera : public Component {
public:
    float orthographicSize = 5;     // half the visible height in world units
    Rect viewportRect{0, 0, 1, 1};  // normalised
    Color backgroundColor{0.13f, 0.10f, 0.18f, 1};
    // Screen pixels outside which nothing of this camera is drawn; empty: no clipping.
    Rect clipRect;
    // Pixels the drawn picture is moved by (a shake); pointer picking ignores it.
    Vec2 drawOffset;

    Rect PixelRect() const;
    float UnitsPerPixel() const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;  // z of the result is the camera's z
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // The enabled camera on an active object tagged "MainCamera", else the first camera.
    static Camera* Main();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Lumo
