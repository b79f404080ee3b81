#include "Paths.h"

#include <cstdlib>
#include <mutex>

namespace Lumo {

namespace {
std::mutex gPathsMutex;
std::filesystem::path gDataPath;
std::filesystem::path gAssetsPath;

std::filesystem::path DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "fondant";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "fondant";
    }
    return std::filesystem::current_path() / "fondant-data";
}

std::filesystem::path DefaultAssetsPath() {
    if (const char* env = std::getenv("FONDANT_ASSETS"); env && *env) {
        return env;
    }
#ifdef FONDANT_ASSETS_DIR
    return FONDANT_ASSETS_DIR;
#else
    return std::filesystem::current_path() / "assets";
#endif
}
}  // namespace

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
