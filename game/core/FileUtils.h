#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/ObjectSerializer.h"

namespace Fondant::Core {

// Loading the game's JSON data files into records (levels, configuration).
class FileUtils {
public:
    // The app resource `path` (no extension, e.g. "Levels/12") read into a new T. A missing
    // resource throws IoError, bad text or a member that does not fit JsonError, a broken rule
    // of the record DataError; each message starts with `path`.
    //
    // The file is read every time, so an edited file is seen at once; the record made from the
    // last text of each resource is kept and copied while the text stays the same, because
    // every replay and every next level loads its level and the configuration again.
    template <class T>
    static T LoadJsonFile(const ObjectSerializer& serializer, std::string_view path) {
        std::string text = ReadResourceText(path);
        if constexpr (std::is_copy_constructible_v<T>) {
            struct Loaded {
                std::string text;
                T value;
            };
            static std::mutex lock;
            static std::map<std::string, Loaded, std::less<>> loaded;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (const auto it = loaded.find(path); it != loaded.end() && it->second.text == text) {
                    return it->second.value;
                }
            }
            T value = serializer.Deserialize<T>(text, path);
            const std::lock_guard<std::mutex> hold(lock);
            loaded.insert_or_assign(std::string(path), Loaded{std::move(text), value});
            return value;
        } else {
            return serializer.Deserialize<T>(text, path);
        }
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
