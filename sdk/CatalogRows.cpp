/*
 * Turns a parsed JSON list of coin packs into typed rows, or into one message about the first row
 * that is wrong. Read walks the array once, checks the members of each row in a fixed order and
 * returns either the whole list or nothing, so a caller cannot act on half a catalog. Int32 is the
 * narrow gate for the numbers and CatalogTag judges the label. PriceText stands apart and only
 * formats cents.
 */
#include "sdk/CatalogRows.h"

#include <limits>
#include <set>

#include "engine/NumberFormat.h"
#include "engine/UnicodeText.h"
#include "sdk/CatalogTag.h"

#include "sdk/SdkEvents.h"

namespace OstrelSDK {

std::string CatalogRows::PriceText(int64_t usdCents) {
    // Zero stands for a pack without a price, so it gives an empty text, as negative amounts do,
    // and not a formatted zero.
    if (usdCents <= 0) {
        return {};
    }
    return Lumo::NumberFormat::Money(usdCents, "USD");
}

bool CatalogRows::Int32(const JsonValue* value, int32_t& out) {
    out = 0;
    if (!value || !value->is_number_integer()) {
        return false;
    }
    // An integer held as unsigned is compared as uint64_t before it is narrowed:
    // 18446744073709551615 taken as signed would turn into -1 and pass the range check below.
    if (value->is_number_unsigned()) {
        const auto v = value->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        out = static_cast<int32_t>(v);
        return true;
    }
    const auto v = value->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

std::optional<std::vector<CatalogRow>> CatalogRows::Read(const JsonValue& iap, std::string& problem) {
    problem.clear();
    if (!iap.is_array()) {
        problem = "catalog needs an \"iap\" array";
        return std::nullopt;
    }
    std::vector<CatalogRow> rows;
    std::set<std::string> seen;
    int index = 0;
    for (const JsonValue& element : iap) {
        ++index;
        const std::string where = "row " + std::to_string(index);
        if (!element.is_object()) {
            problem = where + ": must be an object";
            return std::nullopt;
        }
        CatalogRow row;
        const JsonValue* id = JsonNode::Member(&element, SdkMembers::ProductId);
        // Blank by Unicode's rule: an id of ideographic spaces is as empty as one of ASCII spaces.
        if (!id || !id->is_string() || Lumo::UnicodeText::IsBlank(id->get_ref<const std::string&>())) {
            problem = where + ": \"productId\" must be a non-blank string";
            return std::nullopt;
        }
        row.productId = id->get<std::string>();
        const std::string named = where + " (\"" + row.productId + "\")";
        // The comparison is byte for byte, so ids that differ only in case count as two products.
        if (!seen.insert(row.productId).second) {
            problem = named + ": \"productId\" appears twice";
            return std::nullopt;
        }
        const JsonValue* rewards = JsonNode::Member(&element, "rewards");
        // One member in all, and that one named "1", means no other reward can slip by: {"1": 500}
        // gives 500 coins, while {"1": 500, "2": 3}, {"1": 0} and {"1": 5.0} are refused.
        if (!rewards || !rewards->is_object() || rewards->size() != 1 ||
            !Int32(JsonNode::Member(rewards, "1"), row.coins) || row.coins < 1) {
            problem = named + ": \"rewards\" must be {\"1\": coins} with at least 1 coin";
            return std::nullopt;
        }
        const JsonValue* icon = JsonNode::Member(&element, "coinIcon");
        // Index 0 is a real icon and also the field's default, so a separate flag records whether
        // a name matched.
        bool iconOk = false;
        if (icon && icon->is_string()) {
            // Names only, letter for letter: a number or another spelling is not an icon.
            for (size_t i = 0; i < CoinIcons.size() && !iconOk; ++i) {
                if (icon->get_ref<const std::string&>() == CoinIcons[i]) {
                    row.coinIcon = i;
                    iconOk = true;
                }
            }
        }
        if (!iconOk) {
            problem = named +
                      ": \"coinIcon\" must be one of VerySmall, Small, MediumSmall, MediumLarge, Large, "
                      "VeryLarge";
            return std::nullopt;
        }
        // A row without this member keeps 0. A written 0 is refused, so 0 in a finished row can
        // only mean that no price was given.
        if (const JsonValue* price = JsonNode::Member(&element, "usdPriceCents")) {
            if (!Int32(price, row.usdPriceCents) || row.usdPriceCents < 1) {
                problem = named + ": \"usdPriceCents\" must be a whole number of at least 1";
                return std::nullopt;
            }
        }
        if (const JsonValue* tag = JsonNode::Member(&element, CatalogTag::Member)) {
            if (!tag->is_string() || !CatalogTag::Valid(tag->get_ref<const std::string&>())) {
                problem = named + ": \"tag\" must be a label of 1 to " + std::to_string(CatalogTag::MaxLength) +
                          " characters, without control characters";
                return std::nullopt;
            }
            row.tag = tag->get<std::string>();
        }
        rows.push_back(std::move(row));
    }
    // An empty array passes and gives an empty list, which is not the same as nullopt.
    return rows;
}

}  // namespace OstrelSDK
