#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/json/JsonNode.h"

namespace OstrelSDK {

// One coin pack of a store catalog's "iap" list.
struct CatalogRow {
    std::string productId;
    int32_t coins = 0;
    int32_t usdPriceCents = 0;  // 0: no price given
    size_t coinIcon = 0;        // into CatalogRows::CoinIcons
    std::string tag;            // "Best value", or none
};

// The one rule for a catalog's rows, read alike by the game that offers them and by the server
// and its admin tool that publish them, so that nothing published is refused by the game.
class CatalogRows {
public:
    static constexpr std::array<const char*, 6> CoinIcons = {"VerySmall",   "Small", "MediumSmall",
                                                             "MediumLarge", "Large", "VeryLarge"};

    // Every row of `iap`. At the first row that breaks the rule: none, and `problem` names the
    // row (its number and product id) and what is wrong with it.
    static std::optional<std::vector<CatalogRow>> Read(const JsonValue& iap, std::string& problem);

    // A price as the shop and the payment sheet show it, in the player's language: "$1.99" for
    // 199 cents ("1,99 $" in German, "1,99 US$" in Spanish), "" for none. The server's tool
    // never chooses a language, so it prints the English form.
    static std::string PriceText(int64_t usdCents);

    // True when `value` is a JSON integer (not a float, not a string) that fits a signed 32-bit
    // number, which lands in `out`; otherwise false and `out` is 0.
    static bool Int32(const JsonValue* value, int32_t& out);
};

}  // namespace OstrelSDK
