#include "FontMetrics.h"

#include <algorithm>

#include "FontMetrics_local.h"

namespace Lumo::UI {

namespace {
// Width used for a code point the table lacks: about an average letter.
constexpr float MissingAdvanceEm = 0.6f;
}  // namespace

char32_t FontMetrics::NextCodepoint(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + extra >= s.size()) {  // cut off at the end
        pos = s.size();
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            pos += i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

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
