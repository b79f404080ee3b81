#pragma once

#include <string>

#include "engine/Math.h"

namespace Lumo {
class Object;
}

namespace Lumo::UI {

class Button;
class Canvas;
class Image;
class InputField;
class RectTransform;
class Text;

// Shorthands that build the usual controls with sensible defaults.
class Controls {
public:
    // A root overlay canvas; with a reference resolution, it scales with the screen (match 0.5).
    static Canvas* CreateCanvas(const std::string& name, int sortingOrder, Vec2 referenceResolution = {0, 0});
    // A plain rectangle under `parent` (which should carry a RectTransform).
    static RectTransform* CreateRect(const std::string& name, Object* parent);
    static Image* CreateImage(const std::string& name, Object* parent, const std::string& sprite = {},
                              Color color = Color::White());
    static Text* CreateText(const std::string& name, Object* parent, const std::string& text,
                            int fontSize = 14);
    // An image with a button and a centred label ("Text" child) filling it.
    static Button* CreateButton(const std::string& name, Object* parent, const std::string& label,
                                const std::string& sprite = {});
    // A white field with a "Text" and a "Placeholder" child inset by 10 × 6.
    static InputField* CreateInputField(const std::string& name, Object* parent,
                                        const std::string& placeholder);
};

}  // namespace Lumo::UI
