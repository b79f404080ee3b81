// A level file: the strict loader either hands out a whole level that is written back the same
// way, or fails as a JSON or data error naming the file. Nothing else may escape.

#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "common/Level.h"
#include "common/LevelCheck.h"
#include "core/Errors.h"
#include "core/ObjectSerializer.h"

using Fondant::Core::DataError;
using Fondant::Core::JsonError;
using Fondant::Core::ObjectSerializer;
using Fondant::Game::Common::Level;
using Fondant::Game::Common::LevelCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ObjectSerializer serializer;
    std::optional<Level> level;
    try {
        level.emplace(serializer.Deserialize<Level>(FuzzCheck::Text(data, size), "Levels/1"));
    } catch (const JsonError& error) {
        FuzzCheck::RequireNamed(error.what(), "Levels/1");
        return 0;
    } catch (const DataError& error) {
        FuzzCheck::RequireNamed(error.what(), "Levels/1");
        return 0;
    }
    FuzzCheck::Require(level->tiles.size() == static_cast<size_t>(level->width) * level->height,
                       "a loaded level has one entry per cell");

    const std::string written = serializer.Serialize(*level);
    const Level again = serializer.Deserialize<Level>(written, "again");
    FuzzCheck::Require(serializer.Serialize(again) == written, "a level reads back as it was written");
    const Level copy(*level);
    FuzzCheck::Require(serializer.Serialize(copy) == written, "a copied level is the same level");

    LevelCheck::Problems(*level);
    return 0;
}
