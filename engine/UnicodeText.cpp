/*
 * Decodes UTF-8 one code point at a time in NextCodePoint, on which the checks for blank and
 * well-formed text loop until the text ends or a code point settles the answer.
 */
#include "UnicodeText.h"

namespace Lumo {

// The caller must make sure that i is inside the text, as the lead byte is read unchecked.
char32_t UnicodeText::NextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    const int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) {
        return Broken;
    }
    // Keeps the lead's payload bits, fewer for longer forms. C3 A9 gives 3, then 3 * 64 + 0x29 =
    // 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that does not fit is left unread, so the next call starts with it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return Broken;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // An overlong form (C0 A0 for a space) or a surrogate is not UTF-8 either.
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return Broken;
    }
    return cp;
}

bool UnicodeText::IsWhiteSpace(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool UnicodeText::IsBlank(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (!IsWhiteSpace(NextCodePoint(text, i))) {
            return false;
        }
    }
    return true;
}

bool UnicodeText::IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (NextCodePoint(text, i) == Broken) {
            return false;
        }
    }
    return true;
}

}  // namespace Lumo
