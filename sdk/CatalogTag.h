#pragma once

#include <cstddef>
#include <string_view>

namespace OstrelSDK {

// The optional "tag" of a store catalog row ("Best value"): a short label the coin shop shows
// on the pack. Older catalogs have none, and a row without one is as good as ever. One rule for
// the game that reads a catalog and the server that publishes one: a string of 1 to MaxLength
// characters, not blank, without control characters; anything else makes the row invalid.
class CatalogTag {
public:
    static constexpr const char* Member = "tag";
    static constexpr size_t MaxLength = 24;  // characters (code points), so it fits the row

    static bool Valid(std::string_view tag);
};

}  // namespace OstrelSDK
