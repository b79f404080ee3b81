#include "ProgressDefaults.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Errors.h"
#include "engine/Resources.h"

namespace {
std::int32_t ReadField(const nlohmann::json& config, const char* name) {
    const auto it = config.find(name);
    if (it == config.end()) {
        return 0;
    }
    // A negative start value would give a first document that the store itself refuses to read back.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(value);
        }
    }
    throw Fondant::Core::JsonError(std::string("game_configuration: ") + name +
                                   " is not a non-negative 32-bit integer");
}
}  // namespace

ProgressDefaults ProgressDefaults::Load() {
    const auto text = Lumo::Resources::LoadText("game_configuration");
    if (!text) {
        throw Fondant::Core::IoError("Missing game configuration");
    }
    const auto config = nlohmann::json::parse(*text, nullptr, false);
    if (config.is_discarded() || !config.is_object()) {
        throw Fondant::Core::JsonError("game_configuration is not a JSON object");
    }
    ProgressDefaults defaults;
    defaults.maxLives = ReadField(config, "maxLives");
    defaults.initialCoins = ReadField(config, "initialCoins");
    return defaults;
}
