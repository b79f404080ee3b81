#pragma once

#include <cstdint>
#include <filesystem>

namespace Lumo {

// Where the engine reads its assets and keeps the player's data.
class Paths {
public:
    // $XDG_DATA_HOME/fondant, else ~/.local/share/fondant, unless overridden.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);
    // Counts the changes of the data path: a reader that keeps a file found there asks this
    // instead of building and comparing the path on every read.
    static uint64_t PersistentDataPathGeneration();
    // The folder holding Resources/, StreamingAssets/, Sprites/ and Sounds/.
    static std::filesystem::path AssetsPath();
    static void SetAssetsPath(const std::filesystem::path& path);
    // The share folder beside the bin folder this program runs from (where an installed game
    // keeps its assets and catalogues); empty when the program's own path cannot be read.
    static std::filesystem::path InstalledSharePath();
    static std::filesystem::path ResourcesPath() { return AssetsPath() / "Resources"; }
    static std::filesystem::path StreamingAssetsPath() { return AssetsPath() / "StreamingAssets"; }
};

}  // namespace Lumo
