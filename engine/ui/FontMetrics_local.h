#pragma once

#include <utility>
#include <vector>

namespace Lumo::UI::Detail {

struct FontTable {
    int unitsPerEm;
    int ascent;
    int descent;
    int lineSkip;
    std::vector<std::pair<char32_t, int>> advances;  // sorted by code point
};

const FontTable& BuiltinFontTable();

}  // namespace Lumo::UI::Detail
