#pragma once

#include <string>
#include <vector>

namespace Fondant::Game::Common {

class Level;

// Design mistakes that load fine but spoil a level: goals the board cannot meet, thresholds out of
// order, a fixed candy that may start a line. Used by the level tool and the content tests.
class LevelCheck {
public:
    // Each problem reads `member "<path>": <what is wrong>`, in member order; empty when none.
    static std::vector<std::string> Problems(const Level& level);
};

}  // namespace Fondant::Game::Common
