#pragma once

#include <memory>

namespace Fondant::Game::Common {

class Level;

// A level held in memory that the board plays instead of "Levels/<n>": the editor's play-test
// and the bot's runs of a level file that is not among the shipped ones. Set it before the
// gameplay scene loads; while none is set the board reads its level resource as always.
class PlayTestLevel {
public:
    static void Set(const Level& level);
    static void Clear();
    // The level to play, or null.
    static std::shared_ptr<const Level> Get();
};

}  // namespace Fondant::Game::Common
