// A reward description (from a verified purchase or a redeemed gift code) read by CoinRewards:
// the coins are never negative and never more than its entries can carry, and the description
// given as JSON text reads as the same description given as a value.

#include <cstdint>
#include <limits>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "sdk/json/JsonNode.h"
#include "services/CoinRewards.h"

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;

namespace {

size_t Entries(const JsonValue& value) {
    size_t count = value.is_structured() ? value.size() : 0;
    if (value.is_object()) {
        for (const JsonValue& member : value) {
            count += member.is_structured() ? member.size() : 0;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(FuzzCheck::Text(data, size));
    const JsonValue asText(text);
    const std::int64_t fromText = CoinRewards::Read(&asText);
    FuzzCheck::Require(fromText >= 0, "a reward is never negative");

    JsonValue value;
    try {
        value = JsonNode::ParseStrict(text);
    } catch (const OstrelSDK::JsonParseError&) {
        FuzzCheck::Require(fromText == 0, "text that is not JSON rewards nothing");
        return 0;
    }
    const std::int64_t fromValue = CoinRewards::Read(&value);
    FuzzCheck::Require(fromValue >= 0, "a reward is never negative");
    if (value.is_string()) {
        return 0;  // JSON text holding JSON text: read twice over, nothing more to compare
    }
    FuzzCheck::Require(
        fromValue <= static_cast<std::int64_t>(Entries(value)) * std::numeric_limits<std::int32_t>::max(),
        "each entry carries at most a 32-bit amount");
    FuzzCheck::Require(fromText == fromValue, "a description reads the same as text or as a value");
    return 0;
}
