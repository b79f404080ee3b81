#pragma once

#include <vector>

#include "RectTransform.h"

namespace Lumo::UI {

class Graphic;

// One graphic as the canvases draw it: in drawing order, with its screen frame and the
// opacity and touch rules of the canvas groups above it.
struct GraphicEntry {
    Graphic* graphic = nullptr;
    RectFrame frame;
    Rect screenRect;
    float alpha = 1;  // product of the groups' alphas
    bool interactable = true;
    bool blocksRaycasts = true;
    int canvasOrder = 0;
};

// Every enabled graphic on an active object under an active root canvas, back to front.
void CollectGraphics(std::vector<GraphicEntry>& out);
// The graphic that takes a touch at a screen point: the topmost of those CollectGraphics lists
// that is a raycast target under groups that block raycasts; null when none.
Graphic* RaycastGraphics(Vec2 screen);

}  // namespace Lumo::UI
