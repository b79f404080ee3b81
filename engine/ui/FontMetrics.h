#pragma once

#include <string_view>

namespace Lumo::UI {

// Advance widths and vertical metrics of the built-in font (DejaVu Sans Book), from a table
// measured once off the font file, so layout is the same headless and in a window and does not
// depend on the machine. Sizes are the font's em size in any unit; results are in that unit.
class FontMetrics {
public:
    static float Advance(char32_t codepoint, float size);
    static float Width(std::string_view utf8, float size);
    static float LineHeight(float size);  // ascent + descent + gap
    static float Ascent(float size);
    static float Descent(float size);  // positive
    // The font file the backend renders with.
    static const char* FontFile();
    // UnicodeText::NextCodePoint, with bytes that are not UTF-8 read as U+FFFD.
    static char32_t NextCodepoint(std::string_view utf8, size_t& pos);
};

}  // namespace Lumo::UI
