// The SDK's JSON object on any text a device side or a server may send: the forgiving parse never
// fails, the strict one fails only as its own error, an accepted value is written as compact text
// that reads back as the same value, and a document's numbers keep their literal text, which
// still reads as the same number.

#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "sdk/PurchaseResult.h"
#include "sdk/json/JsonNode.h"

using OstrelSDK::JsonDocument;
using OstrelSDK::JsonNode;
using OstrelSDK::JsonParseError;
using OstrelSDK::JsonValue;

namespace {

void CheckLiterals(const JsonDocument& document, const JsonValue& value) {
    if (value.is_number()) {
        const std::optional<std::string> literal = document.Text(&value);
        FuzzCheck::Require(literal.has_value(), "a number has a text");
        const JsonValue reread = JsonNode::ParseStrict(*literal);
        FuzzCheck::Require(reread.is_number() && reread.get<double>() == value.get<double>(),
                           "a number's literal text reads as the same number");
        return;
    }
    if (value.is_object() || value.is_array()) {
        for (const JsonValue& child : value) {
            CheckLiterals(document, child);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzCheck::Text(data, size);
    const JsonValue forgiving = JsonNode::Parse(text);

    std::optional<JsonValue> strict;
    try {
        strict = JsonNode::ParseStrict(text);
    } catch (const JsonParseError& error) {
        FuzzCheck::Require(error.GetKind() != JsonParseError::Kind::DuplicateMember,
                           "repeated names are refused only when asked");
        FuzzCheck::Require(forgiving == JsonValue::object(), "bad text gives an empty object");
    }
    try {
        const JsonValue unique = JsonNode::ParseStrict(text, true);
        FuzzCheck::Require(strict && unique == *strict, "the repeat check changes no value");
    } catch (const JsonParseError& error) {
        FuzzCheck::Require(!strict || error.GetKind() == JsonParseError::Kind::DuplicateMember,
                           "the repeat check fails only on a repeated name");
    }

    const JsonDocument document = JsonDocument::Parse(text);
    FuzzCheck::Require(document.Root() == forgiving, "a document holds the value the parse gives");
    OstrelSDK::PurchaseResult::Parse(text);
    if (!strict) {
        return 0;
    }
    FuzzCheck::Require(forgiving == *strict, "both parses agree on good text");

    const std::string written = JsonNode::Write(*strict);
    const JsonValue again = JsonNode::ParseStrict(written);
    FuzzCheck::Require(again == *strict, "a value reads back as it was written");
    FuzzCheck::Require(JsonNode::Write(again) == written, "writing twice gives the same text");

    const std::string literal = document.Write(document.Root());
    FuzzCheck::Require(JsonNode::ParseStrict(literal) == *strict,
                       "a document written with its literals reads as the same value");
    CheckLiterals(document, document.Root());
    return 0;
}
