/*
 * Holds integer and string settings in memory and mirrors them to a JSON file in the persistent
 * data directory. Each getter and setter goes through Loaded(), which reads the file on first use
 * and again once the data path leads to a different file. Setters touch memory alone and raise the
 * change counter; Save() is what writes to disk. Beside the live values the store keeps a copy of
 * what the file holds, which Save() falls back on for values JSON cannot carry.
 */
#include "Settings.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileIo.h"
#include "FileSystemCalls.h"
#include "Log.h"
#include "Paths.h"
#include "Time.h"

namespace Lumo {

namespace {
struct Store {
    bool loaded = false;
    uint64_t pathGeneration = 0;  // the data path's generation `file` was found under
    std::filesystem::path file;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // What the file holds: the fallback for a value that cannot be written.
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
};
Store gStore;
FileSystemCalls* gFiles = nullptr;
uint64_t gChanges = 1;  // see Settings::Changes

FileSystemCalls& Files() {
    return gFiles ? *gFiles : FileSystemCalls::System();
}

// A trial dump: the library throws type_error on a string that is not valid UTF-8. The key is
// wrapped as a JSON string because it has to pass the same check.
bool Writable(const std::string& key, const nlohmann::ordered_json& value) {
    try {
        (void)nlohmann::ordered_json(key).dump();
        (void)value.dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// The key as it may go into the log: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string& key) {
    std::string out;
    // Unsigned, so that a byte such as 0xff prints as \xff; a negative char would be widened to
    // more digits than the buffer holds.
    for (const unsigned char c : key) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

std::filesystem::path StoreFile() {
    return Paths::PersistentDataPath() / "settings.json";
}

// Renames the unreadable file, so a later Save() does not overwrite its content. The millisecond
// stamp gives each damaged file a name of its own.
void MoveAside(const std::filesystem::path& file) {
    const auto stamp = Time::UnixMilliseconds();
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

// Read on every effect and tile the board shows (the motion switch), so the path is built
// again only once the data path changed.
Store& Loaded() {
    const uint64_t generation = Paths::PersistentDataPathGeneration();
    if (gStore.loaded && gStore.pathGeneration == generation) {
        return gStore;
    }
    const std::filesystem::path file = StoreFile();
    // The path was set again but names the same file: keep the values in memory, including any not
    // yet saved, and note the new generation so the next call takes the short way.
    if (gStore.loaded && gStore.file == file) {
        gStore.pathGeneration = generation;
        return gStore;
    }
    // From here the store starts afresh for another file; unsaved values of the former one are
    // dropped. The counter moves too, so cached answers are asked for again.
    gStore = Store{};
    ++gChanges;
    gStore.loaded = true;
    gStore.pathGeneration = generation;
    gStore.file = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return gStore;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // With exceptions turned off, a syntax error comes back as a discarded value, tested below.
    auto parsed = nlohmann::ordered_json::parse(content, nullptr, false);
    // The parser stops at a NUL byte as if the file ended there; a file holding one is damaged.
    if (parsed.is_discarded() || !parsed.is_object() || content.find('\0') != std::string::npos) {
        MoveAside(file);
        return gStore;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        // Entries of other types, such as true or 1.5, are not taken over, so the next successful
        // Save() leaves them out of the file.
        if (it->is_number_integer() || it->is_string()) {
            gStore.values[it.key()] = *it;
        }
    }
    gStore.saved = gStore.values;
    return gStore;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(std::string(key));
    if (it == values.end() || !it->is_number_integer()) {
        return defaultValue;
    }
    // A number written by something else may not fit; wrapping it would read a different value.
    if (it->is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned, so a file's 3000000000 lands here
        // and yields the default. Numbers from SetInt are signed and take the path below.
        const auto value = it->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(value) : defaultValue;
    }
    const auto value = it->get<std::int64_t>();
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(std::string(key));
    if (it == values.end() || !it->is_string()) {
        return std::string(defaultValue);
    }
    return it->get<std::string>();
}

// True for a key of either type, so GetInt can still return its default for a key that exists.
bool Settings::HasKey(std::string_view key) {
    return Loaded().values.contains(std::string(key));
}

uint64_t Settings::Changes() {
    return gChanges;
}

void Settings::SetInt(std::string_view key, int value) {
    Loaded().values[std::string(key)] = value;
    ++gChanges;
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Loaded().values[std::string(key)] = std::string(value);
    ++gChanges;
}

void Settings::DeleteKey(std::string_view key) {
    Loaded().values.erase(std::string(key));
    ++gChanges;
}

void Settings::DeleteAll() {
    Loaded().values = nlohmann::ordered_json::object();
    ++gChanges;
}

// Builds the output entry by entry, so one unwritable value does not block the rest. False can
// therefore also mean that the file was written but some key kept its old value or was left out.
bool Settings::Save() {
    Store& store = Loaded();
    // A failure here shows as the write's own failure below.
    (void)MakePrivateDirectories(store.file.parent_path());

    nlohmann::ordered_json written = nlohmann::ordered_json::object();
    bool complete = true;
    for (auto it = store.values.begin(); it != store.values.end(); ++it) {
        if (Writable(it.key(), *it)) {
            written[it.key()] = *it;
            continue;
        }
        complete = false;
        const auto old = store.saved.find(it.key());
        if (old != store.saved.end()) {
            written[it.key()] = *old;
        }
        Log::Error("Settings: the value of \"" + Printable(it.key()) +
                   "\" is not valid UTF-8 and was not saved; the file keeps " +
                   (old != store.saved.end() ? "its previous value" : "no value for it"));
    }
    if (const auto failure = ReplaceFile(Files(), store.file, written.dump())) {
        Log::Error("Settings: " + failure->Message());
        // The new content is already in place although a later step failed, so the fallback copy
        // must follow the file.
        if (failure->replaced) {
            store.saved = std::move(written);
        }
        return false;
    }
    store.saved = std::move(written);
    return complete;
}

// Drops unsaved changes. The counter lives outside the store and keeps growing, so readers notice
// the reload.
void Settings::Reload() {
    gStore = Store{};
    ++gChanges;
}

// Affects the file replacement in Save(); loading reads the disk directly. The pointer is not
// owned and must stay valid until it is replaced.
FileSystemCalls* Settings::SetFileSystem(FileSystemCalls* calls) {
    FileSystemCalls* previous = gFiles;
    gFiles = calls;
    return previous;
}

}  // namespace Lumo
