/*
 * Reads and checks the JSON and the ids that the services work with. Failures gain detail on the
 * way up: ParseObject turns the parser's exception into a JsonError, and ReadStoredObject turns
 * that into a DamagedFileError carrying the path. StringMember and IsTrue do not throw for a
 * missing or mistyped member; they answer with none or false.
 */
#include <chrono>
#include <random>

#include "Services_local.h"
#include "PlayerProgress_local.h"
#include "core/Errors.h"
#include "engine/UnicodeText.h"
#include "sdk/json/JsonNode.h"
#include "engine/Time.h"

namespace ServicesDetail {

bool IsGuidText(std::string_view text) {
    if (text.size() != 32) {
        return false;
    }
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> StringMember(const Document& object, std::string_view key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool IsTrue(const Document& object, std::string_view key) {
    if (!object.is_object()) {
        return false;
    }
    const auto it = object.find(key);
    // The type test must come before get<bool>, which throws on other types; the number 1 and the
    // text "true" both count as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

Document ParseObject(std::string_view text, bool rejectDuplicates) {
    Document document;
    try {
        document = OstrelSDK::JsonNode::ParseStrict(text, rejectDuplicates);
    } catch (const OstrelSDK::JsonParseError& error) {
        throw Fondant::Core::JsonError(error.what());
    }
    if (!document.is_object()) {
        throw Fondant::Core::JsonError("Expected a JSON object");
    }
    return document;
}

std::optional<Document> ReadStoredObject(const std::filesystem::path& path) {
    std::string text;
    if (!ProgressDetail::ReadText(path, text)) {
        return std::nullopt;
    }
    try {
        // Repeated member names are not asked to be rejected here, unlike in the store catalog's
        // parse.
        return ParseObject(text);
    } catch (const Fondant::Core::JsonError& error) {
        throw Fondant::Core::DamagedFileError(path.string() + " is damaged: " + error.what(), path);
    }
}

std::filesystem::path OrderRecordPath(const std::filesystem::path& directory, std::string_view id) {
    // Checked before the path is built, so separators or dots in an id cannot lead out of the
    // directory. The id's letter case is kept in the file name.
    if (!IsGuidText(id)) {
        throw Fondant::Core::ArgumentError("Invalid client purchase id");
    }
    return directory / ("order-" + std::string(id) + ".json");
}

}  // namespace ServicesDetail
