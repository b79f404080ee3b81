#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace OstrelSDK {

// One key or value handed to Json::Object: none, a text, a boolean or a number.
class JsonPairItem {
public:
    JsonPairItem(std::nullptr_t) {}
    JsonPairItem(const char* text) : value(text ? Value(std::string(text)) : Value(std::monostate{})) {}
    JsonPairItem(std::string text) : value(std::move(text)) {}
    JsonPairItem(std::string_view text) : value(std::string(text)) {}
    JsonPairItem(bool flag) : value(flag) {}
    // Unsigned numbers stay unsigned, so a value above the signed range does not turn negative.
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonPairItem(T number) {
        if constexpr (std::is_unsigned_v<T>) {
            value = static_cast<uint64_t>(number);
        } else {
            value = static_cast<int64_t>(number);
        }
    }
    JsonPairItem(double number) : value(number) {}

    using Value = std::variant<std::monostate, std::string, bool, int64_t, uint64_t, double>;
    const Value& Get() const { return value; }

private:
    Value value;
};

// Writes small JSON objects from key/value pairs, for payloads the SDK builds itself.
class Json {
public:
    // Keys at even positions, values at odd ones. Keys are written as given (not escaped);
    // text values are escaped. A double that is infinite or not a number has no JSON form and is
    // written as null. An odd number of items throws std::out_of_range.
    static std::string Object(std::span<const JsonPairItem> keyValuePairs);
    static std::string Object(std::initializer_list<JsonPairItem> keyValuePairs) {
        return Object(std::span<const JsonPairItem>(keyValuePairs.begin(), keyValuePairs.size()));
    }

private:
    // Backslash, double quote, line feed and carriage return; nothing else.
    static std::string Escape(std::string_view text);
    static std::string PlainText(const JsonPairItem& item);
};

}  // namespace OstrelSDK
