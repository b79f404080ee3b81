// The game configuration: the strict loader either gives a configuration that is written back the
// same way, or fails as a JSON or data error naming the file. The progress store reads the same
// file for an account's first lives and coins; whatever the loader accepts, it must accept too,
// with the same numbers, or an account could not be bound under a configuration the game plays.

#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "common/GameConfiguration.h"
#include "core/Errors.h"
#include "core/ObjectSerializer.h"
#include "services/ProgressDefaults.h"

using Fondant::Core::DataError;
using Fondant::Core::JsonError;
using Fondant::Core::ObjectSerializer;
using Fondant::Game::Common::GameConfiguration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzCheck::Text(data, size);
    const ObjectSerializer serializer;
    std::optional<GameConfiguration> configuration;
    try {
        configuration.emplace(serializer.Deserialize<GameConfiguration>(text, "game_configuration"));
    } catch (const JsonError& error) {
        FuzzCheck::RequireNamed(error.what(), "game_configuration");
    } catch (const DataError& error) {
        FuzzCheck::RequireNamed(error.what(), "game_configuration");
    }

    std::optional<ProgressDefaults> defaults;
    try {
        defaults = ProgressDefaults::Read(text);
    } catch (const JsonError& error) {
        FuzzCheck::RequireNamed(error.what(), "game_configuration");
    }
    if (!configuration) {
        return 0;
    }
    FuzzCheck::Require(defaults.has_value(), "the store's defaults accept what the loader accepts");
    FuzzCheck::Require(defaults->maxLives == configuration->maxLives &&
                           defaults->initialCoins == configuration->initialCoins,
                       "both readers see the same start values");

    const std::string written = serializer.Serialize(*configuration);
    const auto again = serializer.Deserialize<GameConfiguration>(written, "again");
    FuzzCheck::Require(serializer.Serialize(again) == written,
                       "a configuration reads back as it was written");
    return 0;
}
