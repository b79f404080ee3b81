#include "Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileIo.h"
#include "Log.h"
#include "Paths.h"

namespace Lumo {

namespace {
struct Store {
    bool loaded = false;
    std::filesystem::path file;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};
Store gStore;

std::filesystem::path StoreFile() { return Paths::PersistentDataPath() / "settings.json"; }

void MoveAside(const std::filesystem::path& file) {
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Settings: could not move the damaged file aside: " + ec.message());
    } else {
        Log::Warning("Settings: " + file.string() + " was not valid and was kept as " + aside.string() +
                     "; starting empty");
    }
}

Store& Loaded() {
    const std::filesystem::path file = StoreFile();
    if (gStore.loaded && gStore.file == file) {
        return gStore;
    }
    gStore = Store{};
    gStore.loaded = true;
    gStore.file = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return gStore;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        MoveAside(file);
        return gStore;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (it->is_number_integer() || it->is_string()) {
            gStore.values[it.key()] = *it;
        }
    }
    return gStore;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(std::string(key));
    if (it == values.end() || !it->is_number_integer()) {
        return defaultValue;
    }
    return it->get<int>();
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(std::string(key));
    if (it == values.end() || !it->is_string()) {
        return std::string(defaultValue);
    }
    return it->get<std::string>();
}

bool Settings::HasKey(std::string_view key) { return Loaded().values.contains(std::string(key)); }

void Settings::SetInt(std::string_view key, int value) { Loaded().values[std::string(key)] = value; }

void Settings::SetString(std::string_view key, std::string_view value) {
    Loaded().values[std::string(key)] = std::string(value);
}

void Settings::DeleteKey(std::string_view key) { Loaded().values.erase(std::string(key)); }

void Settings::DeleteAll() { Loaded().values = nlohmann::ordered_json::object(); }

bool Settings::Save() {
    Store& store = Loaded();
    const std::filesystem::path dir = store.file.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string text = store.values.dump();
    std::filesystem::path tmp = store.file;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Settings: cannot write " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        Log::Error("Settings: cannot write " + tmp.string() + ": " + std::strerror(savedErrno));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (::rename(tmp.c_str(), store.file.c_str()) != 0) {
        Log::Error("Settings: cannot replace " + store.file.string() + ": " + std::strerror(errno));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void Settings::Reload() { gStore = Store{}; }

}  // namespace Lumo
