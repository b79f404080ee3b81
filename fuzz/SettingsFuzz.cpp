// The engine's settings file as found on disk: a file the store cannot use is moved aside whole
// and the store starts empty; a file it reads gives back its whole-number and text values, and
// what the store saves reads back the same after a restart.

#include <unistd.h>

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
        std::string pattern = (fs::temp_directory_path() / "fondant-fuzz-settings-XXXXXX").string();
        FuzzCheck::Require(mkdtemp(pattern.data()) != nullptr, "a data directory can be made");
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        Lumo::Paths::SetPersistentDataPath(pattern);
        return fs::path(pattern);
    }();
    return dir;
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
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string()) {
            FuzzCheck::Require(Lumo::Settings::GetString(key) == value.get<std::string>(),
                               "a text value reads as stored");
        } else if (value.is_number_integer() && FitsInt(value)) {
            FuzzCheck::Require(Lumo::Settings::GetInt(key) == value.get<int>(),
                               "a whole-number value reads as stored");
        }
    }

    FuzzCheck::Require(Lumo::Settings::Save(), "a store read from disk can be saved");
    Lumo::Settings::Reload();
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string()) {
            FuzzCheck::Require(Lumo::Settings::GetString(key) == value.get<std::string>(),
                               "a saved text value survives a restart");
        } else if (value.is_number_integer() && FitsInt(value)) {
            FuzzCheck::Require(Lumo::Settings::GetInt(key) == value.get<int>(),
                               "a saved whole-number value survives a restart");
        }
    }
    return 0;
}
