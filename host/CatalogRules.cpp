#include "host/CatalogRules.h"

#include <array>
#include <cstdio>
#include <limits>
#include <set>

#include "sdk/CatalogTag.h"
#include "sdk/json/JsonNode.h"

namespace OstrelHost {

namespace {

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;

constexpr std::array<const char*, 6> CoinIcons = {"VerySmall",   "Small", "MediumSmall",
                                                  "MediumLarge", "Large", "VeryLarge"};

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// A JSON integer (not a float, not a string) that fits a signed 32-bit value.
bool Int32(const JsonValue* value, int64_t& out) {
    if (!value || !value->is_number_integer()) {
        return false;
    }
    if (value->is_number_unsigned()) {
        const auto v = value->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        out = static_cast<int64_t>(v);
        return true;
    }
    const auto v = value->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = v;
    return true;
}

JsonValue ParseDocument(const std::string& documentText) {
    JsonValue document;
    try {
        document = JsonNode::ParseStrict(documentText, true);
    } catch (const OstrelSDK::JsonParseError& e) {
        throw CatalogError(std::string("catalog is not valid JSON: ") + e.what());
    }
    if (!document.is_object()) {
        throw CatalogError("catalog must be a JSON object");
    }
    return document;
}

}  // namespace

std::vector<CatalogRow> CatalogRules::Validate(const std::string& documentText) {
    const JsonValue document = ParseDocument(documentText);
    const JsonValue* iap = JsonNode::Member(&document, "iap");
    if (!iap || !iap->is_array()) {
        throw CatalogError("catalog needs an \"iap\" array");
    }
    std::vector<CatalogRow> rows;
    std::set<std::string> seen;
    int index = 0;
    for (const JsonValue& element : *iap) {
        ++index;
        const std::string where = "row " + std::to_string(index);
        if (!element.is_object()) {
            throw CatalogError(where + ": must be an object");
        }
        CatalogRow row;
        const JsonValue* id = JsonNode::Member(&element, "productId");
        if (!id || !id->is_string() || IsBlank(id->get<std::string>())) {
            throw CatalogError(where + ": \"productId\" must be a non-blank string");
        }
        row.productId = id->get<std::string>();
        const std::string named = where + " (\"" + row.productId + "\")";
        if (!seen.insert(row.productId).second) {
            throw CatalogError(named + ": \"productId\" appears twice");
        }
        const JsonValue* rewards = JsonNode::Member(&element, "rewards");
        if (!rewards || !rewards->is_object() || rewards->size() != 1 ||
            !Int32(JsonNode::Member(rewards, "1"), row.coins) || row.coins < 1) {
            throw CatalogError(named + ": \"rewards\" must be {\"1\": coins} with at least 1 coin");
        }
        const JsonValue* icon = JsonNode::Member(&element, "coinIcon");
        bool iconOk = false;
        if (icon && icon->is_string()) {
            row.coinIcon = icon->get<std::string>();
            for (const char* name : CoinIcons) {
                iconOk = iconOk || row.coinIcon == name;
            }
        }
        if (!iconOk) {
            throw CatalogError(named +
                               ": \"coinIcon\" must be one of VerySmall, Small, MediumSmall, "
                               "MediumLarge, Large, VeryLarge");
        }
        if (const JsonValue* price = JsonNode::Member(&element, "usdPriceCents")) {
            if (!Int32(price, row.usdPriceCents) || row.usdPriceCents < 1) {
                throw CatalogError(named + ": \"usdPriceCents\" must be a whole number of at least 1");
            }
        }
        if (const JsonValue* tag = JsonNode::Member(&element, OstrelSDK::CatalogTag::Member)) {
            if (!tag->is_string() || !OstrelSDK::CatalogTag::Valid(tag->get<std::string>())) {
                throw CatalogError(named + ": \"tag\" must be a label of 1 to " +
                                   std::to_string(OstrelSDK::CatalogTag::MaxLength) +
                                   " characters, without control characters");
            }
            row.tag = tag->get<std::string>();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CatalogRules::DefaultDocument() {
    struct Pack {
        const char* id;
        int coins;
        int cents;
        const char* icon;
        const char* tag;
    };
    constexpr std::array<Pack, 6> packs = {{
        {"fondant.coins.100", 100, 99, "VerySmall", nullptr},
        {"fondant.coins.550", 550, 499, "Small", nullptr},
        {"fondant.coins.1200", 1200, 999, "MediumSmall", "Most popular"},
        {"fondant.coins.2500", 2500, 1999, "MediumLarge", nullptr},
        {"fondant.coins.6500", 6500, 4999, "Large", nullptr},
        {"fondant.coins.14000", 14000, 9999, "VeryLarge", "Best value"},
    }};
    JsonValue iap = JsonValue::array();
    for (const Pack& pack : packs) {
        JsonValue row = JsonValue::object();
        row["productId"] = pack.id;
        row["rewards"] = JsonValue::object({{"1", pack.coins}});
        row["coinIcon"] = pack.icon;
        row["usdPriceCents"] = pack.cents;
        if (pack.tag) {
            row[OstrelSDK::CatalogTag::Member] = pack.tag;
        }
        iap.push_back(std::move(row));
    }
    JsonValue document = JsonValue::object();
    document["iap"] = std::move(iap);
    return JsonNode::Write(document);
}

std::string CatalogRules::WithRevision(const std::string& documentText, int64_t revision) {
    const JsonValue document = ParseDocument(documentText);
    JsonValue out = JsonValue::object();
    out["revision"] = revision;
    for (const auto& [key, value] : document.items()) {
        if (key != "revision") {
            out[key] = value;
        }
    }
    return JsonNode::Write(out);
}

std::string CatalogRules::PackName(const CatalogRow& row) {
    std::string digits = std::to_string(row.coins < 0 ? -row.coins : row.coins);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return (row.coins < 0 ? "-" : "") + digits + (row.coins == 1 ? " coin" : " coins");
}

std::string CatalogRules::FormatPrice(int64_t cents) {
    if (cents <= 0) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "$%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

}  // namespace OstrelHost
