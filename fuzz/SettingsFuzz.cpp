// The engine's settings file as found on disk: a file the store cannot use is moved aside whole
// and the store starts empty; a file it reads gives back its text values and its whole numbers
// that fit (others read as the default); what the store saves reads back the same after a
// restart, and a value the game set that cannot be written costs no other value.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path DataDirectory() {
    static const fs::path dir = [] {
        const fs::path made = FuzzCheck::ScratchDirectory("settings");
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        Lumo::Paths::SetPersistentDataPath(made);
        return made;
    }();
    return dir;
}

constexpr const char* RawKey = "fuzz.raw";

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::ordered_json(text).dump();
        return true;
    } catch (const nlohmann::ordered_json::exception&) {
        return false;
    }
}

bool FitsInt(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    const auto n = value.get<int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = DataDirectory();
    for (const auto& entry : fs::directory_iterator(dir)) {
        fs::remove_all(entry.path());
    }
    const std::string text(FuzzCheck::Text(data, size));
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary) << text;

    Lumo::Settings::Reload();
    Lumo::Settings::HasKey("");  // the first access loads the file
    if (!fs::exists(file)) {
        // Moved aside: nothing of it may be lost, and nothing of it is used.
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            FuzzCheck::Require(ReadAll(entry.path()) == text, "a damaged file is kept whole");
            ++aside;
        }
        FuzzCheck::Require(aside == 1, "a damaged file is moved aside once");
        return 0;
    }

    const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    FuzzCheck::Require(!parsed.is_discarded() && parsed.is_object(), "only a JSON object is used");
    // The values of the file as the store must give them back, now and after a save and a restart.
    const auto check = [&parsed](const char* property) {
        for (const auto& [key, value] : parsed.items()) {
            if (key == RawKey) {
                continue;
            }
            if (value.is_string()) {
                FuzzCheck::Require(Lumo::Settings::GetString(key) == value.get<std::string>(), property);
            } else if (value.is_number_integer()) {
                // A number beyond 32 bits reads as the default, never as a wrapped value.
                const int expected = FitsInt(value) ? static_cast<int>(value.get<int64_t>()) : -42;
                FuzzCheck::Require(Lumo::Settings::GetInt(key, -42) == expected, property);
            }
        }
    };
    check("a value reads as the file holds it");

    // A value set by the game that cannot be written (bytes that are not UTF-8) costs no other.
    const std::string raw = text.substr(text.size() - std::min<size_t>(text.size(), 6));
    Lumo::Settings::SetString(RawKey, raw);
    const bool writable = IsUtf8(raw);
    FuzzCheck::Require(Lumo::Settings::Save() == writable, "a save reports whether every value was written");
    Lumo::Settings::Reload();
    check("a saved value survives a restart");
    const auto before = parsed.find(RawKey);
    const bool had = before != parsed.end() && (before->is_string() || before->is_number_integer());
    FuzzCheck::Require(Lumo::Settings::HasKey(RawKey) == (writable || had) &&
                           (!writable || Lumo::Settings::GetString(RawKey) == raw),
                       "a value that can be written is kept, one that cannot is not made up");
    return 0;
}
