#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace OstrelSDK {

// The SDK's JSON value: objects keep their members in insertion order, so a document written
// twice gives the same text (snapshot texts are compared character by character).
using JsonValue = nlohmann::ordered_json;

// Raised by JsonNode::ParseStrict.
class JsonParseError : public std::runtime_error {
public:
    enum class Kind { Syntax, DuplicateMember, TooDeep };
    JsonParseError(Kind kind, const std::string& message, std::string member = {})
        : std::runtime_error(message), kind(kind), member(std::move(member)) {}
    Kind GetKind() const { return kind; }
    // The repeated member name for DuplicateMember, else empty.
    const std::string& Member() const { return member; }

private:
    Kind kind;
    std::string member;
};

// Reading and writing SDK JSON. Lookups take a pointer so that they chain through missing
// members: Text(Member(Member(root, "a"), "b")) is simply none when "a" is absent.
class JsonNode {
public:
    // Nesting deeper than this is refused: writing and comparing values recurse.
    static constexpr int MaxDepth = 512;

    // Never fails: empty, blank or malformed text (or nesting beyond MaxDepth) gives an empty
    // object. A repeated member name keeps its first position and the last value.
    static JsonValue Parse(std::string_view text) noexcept;
    // Throws JsonParseError on malformed text (a NUL byte anywhere, a number beyond the range of
    // a double included); with rejectDuplicateMembers, also on an object that names a member twice.
    static JsonValue ParseStrict(std::string_view text, bool rejectDuplicateMembers = false);

    // The member, or none when `value` is none, not an object, lacks the key or the key is empty.
    static const JsonValue* Member(const JsonValue* value, std::string_view key);
    // The element, or none when `value` is not an array or the index is out of range.
    static const JsonValue* Element(const JsonValue* value, int64_t index);
    // Elements of an array, members of an object, otherwise 0.
    static size_t Count(const JsonValue* value);
    static bool IsArray(const JsonValue* value);
    // The array itself, or an empty array for anything else, so range-for always works.
    static const JsonValue& Elements(const JsonValue* value);

    // A string's value; a boolean's or a number's text; none for null, objects, arrays. A number
    // is written from its value here ("1.10" reads "1.1"); JsonDocument::Text keeps the literal.
    static std::optional<std::string> Text(const JsonValue* value);
    // The number as a double; 0 for anything that is not a number.
    static double Number(const JsonValue* value);
    // The boolean; false for anything else (also "true" and 1).
    static bool Boolean(const JsonValue* value);

    // Compact text, no white space between tokens.
    static std::string Write(const JsonValue& value);
    static JsonValue Clone(const JsonValue& value) { return value; }
    // Same structure and values; object members compare by name, whatever their order (two
    // writers may list the same members differently), array elements by position.
    static bool DeepEquals(const JsonValue& a, const JsonValue& b);
};

// A parsed text that also remembers how each fraction or over-long number in it was written, so
// that "1.10" reads back as "1.10" and a 23-digit transaction key keeps every digit. Parsing
// follows JsonNode::Parse: it never fails, and bad text gives an empty object.
class JsonDocument {
public:
    static JsonDocument Parse(std::string_view text) noexcept;

    const JsonValue& Root() const { return *root; }
    // JsonNode::Text, with the literal text of a number of this document.
    std::optional<std::string> Text(const JsonValue* value) const;
    // Compact text of a value of this document, its numbers written as they were read.
    std::string Write(const JsonValue& value) const;

private:
    JsonDocument() = default;
    void WriteTo(const JsonValue& value, std::string& out) const;

    // Held apart so that the addresses the literals are keyed by survive a move of the document.
    std::unique_ptr<JsonValue> root;
    std::unordered_map<const JsonValue*, std::string> literals;
};

}  // namespace OstrelSDK
