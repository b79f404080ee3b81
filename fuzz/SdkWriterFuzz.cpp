// Json::Object on any keys and values: what it writes is JSON whenever its input can be (keys
// and texts free of what the writer passes through unescaped), with the pairs in order and every
// value as given; a double with no JSON form reads as null.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "sdk/Json.h"
#include "sdk/json/JsonNode.h"

using OstrelSDK::JsonNode;
using OstrelSDK::JsonPairItem;
using OstrelSDK::JsonValue;

namespace {

// The answer comes from dump, which throws on bytes that are not UTF-8; the dumped text itself is
// dropped.
bool IsValidUtf8(const std::string& text) {
    try {
        (void)JsonValue(text).dump();
        return true;
    } catch (const JsonValue::exception&) {
        return false;
    }
}

// Keys are written as given; texts have only four characters escaped.
bool Writable(const std::string& text, bool key) {
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
        // character, so text beyond ASCII would be wrongly refused.
        const auto c = static_cast<unsigned char>(ch);
        // A tab is refused in keys and texts alike, a line break only in keys.
        if (c < 0x20 && (key || (c != '\n' && c != '\r'))) {
            return false;
        }
        if (key && (c == '"' || c == '\\')) {
            return false;
        }
    }
    return IsValidUtf8(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Keys and values alternate here: pair i has its key at 2i and its value at 2i + 1, while keys
    // and expected hold one entry per pair at i.
    std::vector<JsonPairItem> pairs;
    std::vector<JsonValue> expected;
    std::vector<std::string> keys;
    // One key or text that cannot be written spoils the whole object, so this never turns true
    // again.
    bool writable = true;
    // The limit counts keys and values together, so there are at most 32 pairs. If the data runs
    // out after a key, the pick below gives 0 and the value is null, so no key is left without a
    // value.
    while (input.remaining_bytes() > 0 && pairs.size() < 64) {
        std::string key = input.ConsumeRandomLengthString(16);
        writable = writable && Writable(key, true);
        // The copy has to be taken before the key is moved into the pairs.
        keys.push_back(key);
        pairs.emplace_back(std::move(key));
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                pairs.emplace_back(nullptr);
                expected.emplace_back(nullptr);
                break;
            case 1: {
                std::string text = input.ConsumeRandomLengthString(32);
                writable = writable && Writable(text, false);
                expected.emplace_back(text);
                pairs.emplace_back(std::move(text));
                break;
            }
            case 2: {
                const bool flag = input.ConsumeBool();
                pairs.emplace_back(flag);
                expected.emplace_back(flag);
                break;
            }
            case 3: {
                const auto number = input.ConsumeIntegral<int64_t>();
                pairs.emplace_back(number);
                expected.emplace_back(number);
                break;
            }
            case 4: {
                const auto number = input.ConsumeIntegral<uint64_t>();
                pairs.emplace_back(number);
                expected.emplace_back(number);
                break;
            }
            case 5: {
                const auto number = input.ConsumeIntegral<int32_t>();
                pairs.emplace_back(number);
                expected.emplace_back(number);
                break;
            }
            default: {
                // Near the end of the input fewer than eight bytes may come back; the rest of the
                // number then stays zero. The bytes can form any double, infinities and NaN
                // included.
                double number = 0;
                const auto bytes = input.ConsumeBytes<uint8_t>(sizeof number);
                std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&number));
                pairs.emplace_back(number);
                expected.emplace_back(std::isfinite(number) ? JsonValue(number) : JsonValue(nullptr));
                break;
            }
        }
    }

    // The writer runs on every input, also on one whose output cannot be checked as JSON.
    const std::string written = OstrelSDK::Json::Object(pairs);
    if (!writable) {
        return 0;
    }
    JsonValue read;
    try {
        // Repeated names are let through here, because the generated keys may repeat.
        read = JsonNode::ParseStrict(written);
    } catch (const OstrelSDK::JsonParseError&) {
        FuzzCheck::Require(false, "Json::Object writes JSON");
    }
    FuzzCheck::Require(read.is_object(), "Json::Object writes an object");
    // A repeated key keeps its first place and its last value; compare the last one given.
    for (size_t i = 0; i < keys.size(); ++i) {
        // For the keys a, b, a the first a is skipped, and b and the second a are compared.
        bool last = true;
        for (size_t j = i + 1; j < keys.size(); ++j) {
            last = last && keys[j] != keys[i];
        }
        if (!last) {
            continue;
        }
        const JsonValue* value = JsonNode::Member(&read, keys[i]);
        // The empty key is looked up directly, whatever Member gave for it. The contains test
        // comes first because indexing an absent name would add it to the object.
        if (keys[i].empty()) {
            value = read.contains("") ? &read[""] : nullptr;
        }
        FuzzCheck::Require(value != nullptr, "every key is written");
        // Comparing as doubles alone would miss a change in large integers: 9007199254740993 and
        // 9007199254740992 become the same double. An expected integer must therefore also be
        // equal as a JSON value.
        const bool same = expected[i].is_number() && value->is_number()
                              ? expected[i].get<double>() == value->get<double>() &&
                                    (!expected[i].is_number_integer() || *value == expected[i])
                              : *value == expected[i];
        FuzzCheck::Require(same, "every value reads back as given");
    }
    return 0;
}
