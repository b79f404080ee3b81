#pragma once

#include <functional>

#include "engine/Component.h"

namespace Lumo::UI {

// Runs `onGui` once per frame, after all other per-frame work, as an immediate-mode pass.
// Layers draw above every canvas, in creation order.
class GuiLayer : public Component {
public:
    std::function<void()> onGui;

protected:
    void LateUpdate() override;
};

}  // namespace Lumo::UI
