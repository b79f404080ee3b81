#pragma once

#include <cstddef>
#include <string_view>

namespace Lumo {

// Rules about UTF-8 text that more than one reader of outside input relies on.
class UnicodeText {
public:
    // True when `text` holds nothing but Unicode white space (empty text too). A byte that does
    // not decode counts as something written, so damaged text is never taken for blank.
    static bool IsBlank(std::string_view text);
    static bool IsWhiteSpace(char32_t codePoint);
    // True when every byte of `text` belongs to a well-formed UTF-8 sequence (no overlong form,
    // no surrogate, nothing past U+10FFFF).
    static bool IsUtf8(std::string_view text);

    // What NextCodePoint gives for bytes that are not well-formed UTF-8.
    static constexpr char32_t Broken = 0xFFFFFFFF;
    // Decodes the code point at text[pos] and moves pos past it. A broken sequence gives Broken
    // and moves past its lead byte and the continuation bytes that fit it, so decoding goes on
    // at the next byte that may start a character.
    static char32_t NextCodePoint(std::string_view text, size_t& pos);
};

}  // namespace Lumo
