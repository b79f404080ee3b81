/*
 * Works out where the player's data and the game's assets lie, and remembers both. Each path is
 * found on first request, from the environment first and then from fallbacks, and kept under one
 * mutex until a setter replaces it. Setting an empty path makes the next request work out the
 * default again. Changes to the data path also raise a counter that can be read without the mutex.
 */
#include "Paths.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Lumo {

namespace {
std::mutex gPathsMutex;
std::filesystem::path gDataPath;
std::filesystem::path gAssetsPath;
std::atomic<uint64_t> gDataPathGeneration{1};

std::filesystem::path DefaultDataPath() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "fondant";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "fondant";
    }
    return std::filesystem::current_path() / "fondant-data";
}

// An installed game keeps its assets in share/fondant beside the bin folder it runs from, so
// that any prefix, a staging DESTDIR or a moved tree all work without rebuilding.
std::filesystem::path InstalledAssetsPath() {
    // Runs while AssetsPath holds gPathsMutex, so nothing called from here may lock it again.
    const std::filesystem::path share = Paths::InstalledSharePath();
    if (share.empty()) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path assets = share / "fondant";
    // The error_code overload turns a missing or unreadable folder into false instead of an
    // exception, and the search goes on to the next fallback.
    return std::filesystem::is_directory(assets / "Resources", error) ? assets : std::filesystem::path();
}

std::filesystem::path DefaultAssetsPath() {
    if (const char* env = std::getenv("FONDANT_ASSETS"); env && *env) {
        return env;
    }
    if (std::filesystem::path installed = InstalledAssetsPath(); !installed.empty()) {
        return installed;
    }
#ifdef FONDANT_ASSETS_DIR
    return FONDANT_ASSETS_DIR;
#else
    return std::filesystem::current_path() / "assets";
#endif
}
}  // namespace

std::filesystem::path Paths::InstalledSharePath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Two steps up from the program: /opt/game/bin/play gives /opt/game/share.
    return error || exe.empty() ? std::filesystem::path() : exe.parent_path().parent_path() / "share";
}

std::filesystem::path Paths::PersistentDataPath() {
    std::lock_guard lock(gPathsMutex);
    if (gDataPath.empty()) {
        gDataPath = DefaultDataPath();
    }
    return gDataPath;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
    std::lock_guard lock(gPathsMutex);
    gDataPath = path;
    // Raised after the path is stored and while the lock is held, so a reader that sees the new
    // number and then asks for the path gets this one or a later one.
    gDataPathGeneration.fetch_add(1, std::memory_order_release);
}

uint64_t Paths::PersistentDataPathGeneration() {
    return gDataPathGeneration.load(std::memory_order_acquire);
}

std::filesystem::path Paths::AssetsPath() {
    std::lock_guard lock(gPathsMutex);
    if (gAssetsPath.empty()) {
        gAssetsPath = DefaultAssetsPath();
    }
    return gAssetsPath;
}

void Paths::SetAssetsPath(const std::filesystem::path& path) {
    std::lock_guard lock(gPathsMutex);
    gAssetsPath = path;
}

}  // namespace Lumo
