#pragma once

#include <cstdint>

namespace Fondant::Game::Common {

// Where each play of a level takes its randomness from. The game deals every play from the
// clock and logs the seed, so that a play can be replayed with that fixed seed; the bot and
// the tests seed the generator themselves and leave this alone.
class PlaySeed {
public:
    enum class Source { Caller, Clock, Fixed };

    static void UseClock();
    static void UseFixed(uint64_t seed);
    static void LeaveToCaller();
    static Source CurrentSource();

    // A play of level `levelId` starts: seeds the generator as set. Returns the seed in force.
    static uint64_t Apply(int levelId);
};

}  // namespace Fondant::Game::Common
