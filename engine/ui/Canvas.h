#pragma once

#include <vector>

#include "engine/Component.h"

namespace Lumo::UI {

enum class RenderMode { ScreenSpaceOverlay };

// The root of a tree of interface controls, drawn above every sprite. Canvases draw in
// ascending sorting order (equal orders in creation order); a canvas inside another canvas is
// part of its parent's tree. Making a canvas makes sure the scene has an event system.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    // Screen pixels per canvas unit: the canvas scaler's answer, else 1.
    float ScaleFactor() const;
    bool IsRootCanvas() const;

    // Layout is computed when asked, so this has nothing to flush; kept so callers can say
    // where they need an up-to-date layout.
    static void ForceUpdateCanvases() {}
    // Active, enabled root canvases in drawing order.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Every live canvas in creation order: drawing and the event system ask each frame, and a
    // scene holds thousands of objects but a handful of canvases.
    static std::vector<Canvas*>& Registry();
};

}  // namespace Lumo::UI
