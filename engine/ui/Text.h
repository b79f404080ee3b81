#pragma once

#include <cstdint>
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
// The player's text size scales every text; a text that then no longer fits its rectangle
// shrinks until it does, but never below the smallest size a player can read.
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

    // The size the text is laid out and drawn at, in canvas units: `fontSize` times the text
    // size, at least the smallest legible size on screen, shrunk towards that smallest size
    // while the text does not fit its rectangle.
    float DrawnSize() const;
    // The same before any shrinking: what the text asks of its rectangle.
    float WantedSize() const;
    // The drawn size's smallest size in canvas units (0: none set).
    float SmallestSize() const;

    // The player's text size for every text (1, 1.25, 1.5).
    static void SetSizeScale(float scale);
    static float SizeScale();
    // No text is drawn under this many points (pixels on a plain display); 0 for no floor.
    static void SetMinimumPoints(float points);
    static float MinimumPoints();

    float LineHeight() const;  // at the drawn size
    // Lines as wrapping at `width` makes them (paragraphs split at '\n'), at the drawn size.
    std::vector<std::string> WrapLines(float width) const;
    std::vector<std::string> WrapLinesAt(float width, float size) const;
    // The lines placed inside the current rectangle, by alignment and overflow rules.
    std::vector<Line> Layout() const;
    // Widest unwrapped line, at the wanted size.
    float PreferredWidth() const;
    // Height of all lines when wrapped at the current rectangle's width, at the wanted size.
    float PreferredHeight() const;

private:
    bool FitsAt(float size, const Rect& rect, size_t maxLines) const;
    // The last DrawnSize answer and what it was worked out from.
    struct Fit {
        std::string text;
        int fontSize = -1;
        Rect rect;
        float scale = 0;
        float density = 0;
        uint64_t generation = 0;
        float lineSpacing = 0;
        int modes = 0;
        float size = 0;
    };
    mutable Fit fit;
};

}  // namespace Lumo::UI
