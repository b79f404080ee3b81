/*
 * Measures text by scaling the built-in font table, whose values are in font units, by size /
 * unitsPerEm. Strings are read one code point at a time and their advances added up, with no
 * kerning between pairs.
 */
#include "FontMetrics.h"

#include <algorithm>

#include "FontMetrics_local.h"
#include "engine/UnicodeText.h"

namespace Lumo::UI {

namespace {
// Width used for a code point the table lacks: about an average letter.
constexpr float MissingAdvanceEm = 0.6f;
}  // namespace

// Moves `pos` past what was read; loops over a string rely on that to end.
char32_t FontMetrics::NextCodepoint(std::string_view s, size_t& pos) {
    const char32_t cp = UnicodeText::NextCodePoint(s, pos);
    return cp == UnicodeText::Broken ? 0xFFFD : cp;
}

// Binary search, so the table must stay sorted by code point. An entry of half unitsPerEm gives 10
// at size 20; a code point missing from the table gives 20 * 0.6 = 12.
float FontMetrics::Advance(char32_t codepoint, float size) {
    const Detail::FontTable& t = Detail::BuiltinFontTable();
    const auto it =
        std::lower_bound(t.advances.begin(), t.advances.end(), codepoint,
                         [](const std::pair<char32_t, int>& e, char32_t c) { return e.first < c; });
    if (it != t.advances.end() && it->first == codepoint) {
        return size * static_cast<float>(it->second) / static_cast<float>(t.unitsPerEm);
    }
    return size * MissingAdvanceEm;
}

// An empty string is 0 wide. Malformed bytes are measured as U+FFFD.
float FontMetrics::Width(std::string_view utf8, float size) {
    float width = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        width += Advance(NextCodepoint(utf8, pos), size);
    }
    return width;
}

float FontMetrics::LineHeight(float size) {
    const Detail::FontTable& t = Detail::BuiltinFontTable();
    return size * static_cast<float>(t.lineSkip) / static_cast<float>(t.unitsPerEm);
}

float FontMetrics::Ascent(float size) {
    const Detail::FontTable& t = Detail::BuiltinFontTable();
    return size * static_cast<float>(t.ascent) / static_cast<float>(t.unitsPerEm);
}

float FontMetrics::Descent(float size) {
    const Detail::FontTable& t = Detail::BuiltinFontTable();
    return size * static_cast<float>(t.descent) / static_cast<float>(t.unitsPerEm);
}

const char* FontMetrics::FontFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace Lumo::UI
