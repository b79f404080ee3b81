/*
 * Accepts or refuses a catalog label in one pass over its UTF-8 bytes, which looks for control
 * characters and counts code points.
 */
#include "sdk/CatalogTag.h"

#include "engine/UnicodeText.h"

namespace OstrelSDK {

bool CatalogTag::Valid(std::string_view tag) {
    if (Lumo::UnicodeText::IsBlank(tag)) {
        return false;
    }
    size_t characters = 0;
    for (size_t i = 0; i < tag.size(); ++i) {
        const auto byte = static_cast<unsigned char>(tag[i]);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
        // C1 controls (U+0080 to U+009F) are two bytes: C2 80 to C2 9F.
        if (byte == 0xc2 && i + 1 < tag.size()) {
            const auto next = static_cast<unsigned char>(tag[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                return false;
            }
        }
        // Continuation bytes (10xxxxxx) are not counted, so "é" (C3 A9) is one character and 24 of
        // them, 48 bytes, still fit.
        if ((byte & 0xc0) != 0x80) {
            ++characters;
        }
    }
    return characters <= MaxLength;
}

}  // namespace OstrelSDK
