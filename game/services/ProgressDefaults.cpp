/*
 * Turns the configuration text into the two numbers an account starts with. Load fetches the
 * resource and passes its text to Read, which parses it and sends each member through ReadField,
 * where StartValueProblem judges the number. The first failure throws, so a caller gets both
 * checked values or none.
 */
#include "ProgressDefaults.h"

#include <limits>
#include <string>

#include "core/Errors.h"
#include "core/ObjectSerializer.h"
#include "engine/Resources.h"

namespace {
constexpr const char* Source = "game_configuration";

std::int32_t ReadField(const Fondant::Core::Json& config, const char* name) {
    const auto it = config.find(name);
    if (it == config.end()) {
        return 0;
    }
    // Stands when neither branch below runs, so 2.5, "3" and null are all refused with this text.
    // An integer replaces it with StartValueProblem's answer, which is nullptr for a good one.
    const char* problem = "expected a whole number";
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        // Capped before the signed cast: 9223372036854775808 would otherwise turn negative and be
        // reported as negative instead of out of range.
        problem = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                      ? ProgressDefaults::StartValueProblem(std::numeric_limits<std::int64_t>::max())
                      : ProgressDefaults::StartValueProblem(static_cast<std::int64_t>(value));
    } else if (it->is_number_integer()) {
        problem = ProgressDefaults::StartValueProblem(it->get<std::int64_t>());
    }
    if (problem) {
        throw Fondant::Core::JsonError(std::string(Source) + ": member \"" + name + "\": " + problem);
    }
    return static_cast<std::int32_t>(it->get<std::int64_t>());
}
}  // namespace

const char* ProgressDefaults::StartValueProblem(std::int64_t value) {
    if (value < 0) {
        return "must not be negative";
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return "number out of range";
    }
    return nullptr;
}

ProgressDefaults ProgressDefaults::Read(std::string_view text) {
    const Fondant::Core::Json config = Fondant::Core::ObjectSerializer::Parse(text, Source);
    if (!config.is_object()) {
        throw Fondant::Core::JsonError(std::string(Source) + ": expected an object");
    }
    ProgressDefaults defaults;
    defaults.maxLives = ReadField(config, "maxLives");
    defaults.initialCoins = ReadField(config, "initialCoins");
    return defaults;
}

ProgressDefaults ProgressDefaults::Load() {
    const auto text = Lumo::Resources::LoadText(Source);
    if (!text) {
        throw Fondant::Core::IoError("Missing game configuration");
    }
    return Read(*text);
}
