#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/CatalogRows.h"

namespace OstrelHost {

// A catalog document the game would refuse; the message names the row and the member.
class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A row as the game reads it: the server keeps to the game's own rule.
using CatalogRow = OstrelSDK::CatalogRow;

// The rules the game applies to a server catalog, applied before the server takes one, so that
// the tool never publishes a list the game would drop whole.
class CatalogRules {
public:
    // The rows of `documentText` ({"iap":[...]} plus any other members), or CatalogError.
    // "revision" is the server's to set and is not read here.
    static std::vector<CatalogRow> Validate(const std::string& documentText);
    // The catalog a new server starts with: one pack per coin icon size.
    static std::string DefaultDocument();
    // The document as the server sends it: the given members with "revision" set (first).
    static std::string WithRevision(const std::string& documentText, int64_t revision);
    // What the payment sheet calls a pack: its coins with digit grouping, in the player's language
    // ("1,200 coins", "1.200 Münzen").
    static std::string PackName(const CatalogRow& row);
};

}  // namespace OstrelHost
