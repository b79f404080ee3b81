#pragma once

#include <string>
#include <string_view>

namespace Lumo {

class FileSystemCalls;

// The engine's key-value settings store: one JSON file "settings.json" in the persistent data
// directory, loaded on first use and written atomically by Save(). Main thread only.
class Settings {
public:
    // The default also when the stored number does not fit in an int.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store to disk (temporary file, fsync, rename, directory sync). Returns false and
    // logs on failure; the file on disk is then the old one, whole, unless only the directory sync
    // failed. A value that cannot be written as JSON (text that is not UTF-8) keeps what the file
    // held for its key, so every other setting is still saved, and Save returns false.
    static bool Save();
    // Forgets the in-memory copy; the next access reads the file again (a restart, for tests).
    static void Reload();
    // Tests: route the file calls elsewhere; nullptr restores the system's. Returns the previous.
    static FileSystemCalls* SetFileSystem(FileSystemCalls* calls);
};

}  // namespace Lumo
