/*
 * Builds the readable text of both overrides; a type missing from its name table gives an empty
 * name, as in ": 60".
 */
#include "common/ScoreOverride.h"

namespace Fondant::Game::Common {

std::string TileScore::ToString() const {
    return std::string(Core::EnumName(type)) + ": " + std::to_string(score);
}

std::string ElementScore::ToString() const {
    return std::string(Core::EnumName(type)) + ": " + std::to_string(score);
}

}  // namespace Fondant::Game::Common
