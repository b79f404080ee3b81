/*
 * Builds one flat JSON object as text from alternating keys and values. Object writes the
 * punctuation and chooses for each value between null, a quoted text and a bare literal; PlainText
 * spells the keys and literals, and Escape prepares the quoted texts. JSON handed in as a text
 * therefore comes out as a quoted string, not as nested structure.
 */
#include "sdk/Json.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace OstrelSDK {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Stepping over the inserted text keeps the search from finding `from` in it again;
        // doubling a backslash would otherwise never end.
        at += to.size();
    }
    return text;
}

}  // namespace

std::string Json::Escape(std::string_view text) {
    std::string out(text);
    // Backslashes go first: done later, this step would double the ones that the other escapes put
    // in.
    out = ReplaceAll(std::move(out), "\\", "\\\\");
    out = ReplaceAll(std::move(out), "\"", "\\\"");
    out = ReplaceAll(std::move(out), "\n", "\\n");
    out = ReplaceAll(std::move(out), "\r", "\\r");
    return out;
}

std::string Json::PlainText(const JsonPairItem& item) {
    const auto& value = item.Get();
    if (std::holds_alternative<std::monostate>(value)) {
        return "";
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "true" : "false";
    }
    if (const auto* integer = std::get_if<int64_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* natural = std::get_if<uint64_t>(&value)) {
        return std::to_string(*natural);
    }
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double and ignores the locale,
    // so 0.5 does not become "0,5".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
    return std::string(buffer, result.ptr);
}

std::string Json::Object(std::span<const JsonPairItem> keyValuePairs) {
    if (keyValuePairs.size() % 2 != 0) {
        throw std::out_of_range("Json::Object needs a value after every key");
    }
    std::string out = "{";
    for (size_t i = 0; i < keyValuePairs.size(); i += 2) {
        if (i > 0) {
            out += ',';
        }
        out += '"';
        out += PlainText(keyValuePairs[i]);
        out += "\":";
        const auto& value = keyValuePairs[i + 1].Get();
        const auto* number = std::get_if<double>(&value);
        if (std::holds_alternative<std::monostate>(value) || (number && !std::isfinite(*number))) {
            out += "null";
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            out += '"';
            out += Escape(*text);
            out += '"';
        } else {
            out += PlainText(keyValuePairs[i + 1]);
        }
    }
    out += '}';
    return out;
}

}  // namespace OstrelSDK
