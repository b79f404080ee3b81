#pragma once

#include <string>
#include <string_view>

namespace Lumo {

// The engine's key-value settings store: one JSON file "settings.json" in the persistent data
// directory, loaded on first use and written atomically by Save(). Main thread only.
class Settings {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store to disk (temporary file, fsync, rename). Returns false and logs on failure.
    static bool Save();
    // Forgets the in-memory copy; the next access reads the file again (a restart, for tests).
    static void Reload();
};

}  // namespace Lumo
