#pragma once

// Helpers shared by the services (GameServices, StoreCatalog, CoinRewards); nothing outside
// game/services includes this.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ServicesDetail {

using Document = nlohmann::ordered_json;

// 32 hexadecimal digits, either case, nothing else.
bool IsGuidText(std::string_view text);
// A member's string value; none when absent or not a string.
std::optional<std::string> StringMember(const Document& object, std::string_view key);
// A member that is present and the boolean true.
bool IsTrue(const Document& object, std::string_view key);
// Parses text that must be one JSON object (JsonError otherwise); with `rejectDuplicates` a
// repeated member name is a JsonError too.
Document ParseObject(std::string_view text, bool rejectDuplicates = false);
// A file the services stored (an order record, a gift receipt): none when it is not there. Any
// other trouble is a StorageError naming the file, a damaged file's a DamagedFileError.
std::optional<Document> ReadStoredObject(const std::filesystem::path& path);

// The order record of a client purchase id in the account directory. Only ids of 32
// hexadecimal digits become file names; anything else is an ArgumentError.
std::filesystem::path OrderRecordPath(const std::filesystem::path& directory, std::string_view id);

}  // namespace ServicesDetail
