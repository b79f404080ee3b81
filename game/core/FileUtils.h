#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/ObjectSerializer.h"

namespace Fondant::Core {

// Loading the game's JSON data files into records (levels, configuration).
class FileUtils {
public:
    // The app resource `path` (no extension, e.g. "Levels/12") read into a new T. A missing
    // resource throws IoError, bad text or a member that does not fit JsonError, a broken rule
    // of the record DataError; each message starts with `path`.
    template <class T>
    static T LoadJsonFile(const ObjectSerializer& serializer, std::string_view path) {
        return serializer.Deserialize<T>(ReadResourceText(path), path);
    }

    // The same for a file on disk (tools and tests); messages start with the file name.
    template <class T>
    static T LoadJsonFileAt(const ObjectSerializer& serializer, const std::filesystem::path& file) {
        return serializer.Deserialize<T>(ReadTextFile(file), file.string());
    }

    // Writes `value` as its data file: to a temporary beside `file`, then renamed over it, so a
    // failed write leaves the old file whole. Throws IoError.
    template <class T>
    static void SaveJsonFileAt(const ObjectSerializer& serializer, const std::filesystem::path& file,
                               const T& value) {
        WriteTextFile(file, serializer.Serialize(value));
    }

    static std::string ReadResourceText(std::string_view path);
    static std::string ReadTextFile(const std::filesystem::path& file);
    static void WriteTextFile(const std::filesystem::path& file, const std::string& text);
};

}  // namespace Fondant::Core
