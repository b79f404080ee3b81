#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Lumo::UI {

// The immediate-mode pass for plain screens. Call these from a GuiLayer's callback each frame.
// Rectangles are in GUI space: screen pixels with the origin at the top left, y down.
// Gui::Button answers true on the frame a press that began inside it is released inside it.
class Gui {
public:
    static constexpr float FontSize = 16;

    static void Box(Rect area, std::string_view text = {});
    static void Label(Rect area, std::string_view text);
    static bool Button(Rect area, std::string_view text);

    // An area whose controls stack from the top (Layout* calls), optionally drawn as a box.
    static void BeginArea(Rect area, bool box = false);
    static void EndArea();
    static void LayoutLabel(std::string_view text);
    static bool LayoutButton(std::string_view text);

    struct Command {
        enum class Kind { Box, Label, Button } kind;
        Rect area;  // GUI space
        std::string text;
        bool pressed = false;  // a button held down by the pointer
    };
    // What this frame's passes drew (empty on a frame without a pass).
    static const std::vector<Command>& Commands();
    // Screen (bottom-left origin) to GUI space and back.
    static Vec2 ScreenToGui(Vec2 screen);
    static Rect GuiToScreen(Rect area);

    static void BeginFrameIfNeeded();  // GuiLayer calls this
};

}  // namespace Lumo::UI
