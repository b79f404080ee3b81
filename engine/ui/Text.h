#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Graphic.h"

namespace Lumo::UI {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A block of text in the built-in font (DejaVu Sans), laid out inside the rectangle.
// Sizes are in canvas units; metrics come from FontMetrics, the same table on every machine.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool showCaret = false;  // an input field draws its caret after the last line
    // Where on a one-line text the caret stands, as a byte offset into `text`; -1: at the end.
    int caretPosition = -1;

    // One placed line: `x`, `y` are its lower-left corner relative to the lower-left corner of
    // the rectangle, in canvas units.
    struct Line {
        std::string text;
        float x = 0;
        float y = 0;
        float width = 0;
    };

    float LineHeight() const;
    // Lines as wrapping at `width` makes them (paragraphs split at '\n').
    std::vector<std::string> WrapLines(float width) const;
    // The lines placed inside the current rectangle, by alignment and overflow rules.
    std::vector<Line> Layout() const;
    // Widest unwrapped line.
    float PreferredWidth() const;
    // Height of all lines when wrapped at the current rectangle's width.
    float PreferredHeight() const;
};

}  // namespace Lumo::UI
