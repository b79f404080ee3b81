#pragma once

#include <cstdint>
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
    // Grows with every change of the values held in memory (a set, a delete, a reload, a store
    // read afresh), so a reader that asks often can keep its answer while this stands still.
    // A data path moved since may still load another store: check its generation too.
    static uint64_t Changes();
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
