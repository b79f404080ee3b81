/*
 * Starts the frame's command list before the callback, even when none is set.
 */
#include "GuiLayer.h"

#include "Gui.h"

namespace Lumo::UI {

void GuiLayer::LateUpdate() {
    Gui::BeginFrameIfNeeded();
    if (onGui) {
        onGui();
    }
}

}  // namespace Lumo::UI
