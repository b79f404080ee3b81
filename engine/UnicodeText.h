#pragma once

#include <string_view>

namespace Lumo {

// Rules about UTF-8 text that more than one reader of outside input relies on.
class UnicodeText {
public:
    // True when `text` holds nothing but Unicode white space (empty text too). A byte that does
    // not decode counts as something written, so damaged text is never taken for blank.
    static bool IsBlank(std::string_view text);
    static bool IsWhiteSpace(char32_t codePoint);
};

}  // namespace Lumo
