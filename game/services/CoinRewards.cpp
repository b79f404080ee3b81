/*
 * Adds up the coins in a reward description that may come in several shapes. Read settles whether
 * it has nothing, JSON text or a parsed value; ReadDescription takes off a wrapper, ReadEntries
 * walks the map or array, and Entry judges each amount. Text that does not parse is worth 0.
 */
#include "CoinRewards.h"

#include <string>

#include "GameItemCatalog.h"
#include "Services_local.h"
#include "StoreCatalog.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "engine/UnicodeText.h"
#include "sdk/json/JsonNode.h"

namespace {
using Document = nlohmann::ordered_json;

// Amounts are read as 32 bits but returned as 64, which leaves room for the sum of many entries.
std::int64_t Entry(const std::optional<std::string>& id, const Document* amount) {
    std::int32_t coins = 0;
    if (id == GameItemCatalog::CoinsId && StoreCatalog::Integer(amount, coins) && coins >= 1) {
        return coins;
    }
    Lumo::Log::Warning("Skipped unsupported coin reward entry");
    return 0;
}

std::int64_t ReadEntries(const Document& entries) {
    std::int64_t sum = 0;
    if (entries.is_object()) {
        for (const auto& [id, amount] : entries.items()) {
            sum += Entry(id, &amount);
        }
    } else if (entries.is_array()) {
        for (const Document& element : entries) {
            if (!element.is_object() || element.empty()) {
                // Passed over without the warning that an unsupported entry gets.
                continue;
            }
            const auto id = element.find("item_id");
            const auto count = element.find("item_count");
            sum += Entry(id == element.end() ? std::nullopt : OstrelSDK::JsonNode::Text(&*id),
                         count == element.end() ? nullptr : &*count);
        }
    }
    return sum;
}

std::int64_t ReadDescription(const Document& description) {
    if (description.is_object()) {
        // The first name found in this order wins and the others are ignored. {"rewards":{"1":50}}
        // gives 50.
        for (const char* wrapper : {"rewards", "item_map", "itemMap", "items"}) {
            const auto it = description.find(wrapper);
            if (it != description.end()) {
                return ReadEntries(*it);
            }
        }
    }
    return ReadEntries(description);
}
}  // namespace

std::int64_t CoinRewards::Read(const Document* token) {
    if (!token || token->is_null()) {
        return 0;
    }
    if (!token->is_string()) {
        return ReadDescription(*token);
    }
    const auto& text = token->get_ref<const std::string&>();
    if (Lumo::UnicodeText::IsBlank(text)) {
        return 0;
    }
    Document parsed;
    try {
        parsed = OstrelSDK::JsonNode::ParseStrict(text);
    } catch (const OstrelSDK::JsonParseError&) {
        Lumo::Log::Warning("Invalid additional reward JSON");
        return 0;
    }
    // Text is parsed once: if the result is itself a JSON string, it has no entries and gives 0.
    return ReadDescription(parsed);
}
