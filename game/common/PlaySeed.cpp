/*
 * Chooses the seed for a play and reseeds the engine's generator with it, or leaves the generator
 * alone when the caller seeds it. The mode and the fixed seed are process-wide, so a mode has to
 * be set before Apply runs and holds for later plays until it is changed.
 */
#include "common/PlaySeed.h"

#include <chrono>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"

namespace Fondant::Game::Common {

namespace {
PlaySeed::Source source = PlaySeed::Source::Caller;
uint64_t fixedSeed = 0;
}  // namespace

void PlaySeed::UseClock() {
    source = Source::Clock;
}

void PlaySeed::UseFixed(uint64_t seed) {
    source = Source::Fixed;
    fixedSeed = seed;
}

void PlaySeed::LeaveToCaller() {
    source = Source::Caller;
}

PlaySeed::Source PlaySeed::CurrentSource() {
    return source;
}

uint64_t PlaySeed::Apply(int levelId) {
    uint64_t seed = Lumo::Random::CurrentSeed();
    switch (source) {
        case Source::Caller:
            // Returns before the reseed and the log line: seeding again here would restart a
            // sequence the caller may already have advanced.
            return seed;
        case Source::Fixed:
            seed = fixedSeed;
            break;
        case Source::Clock: {
            // Wall clock and steady clock together: two plays in one tick still differ.
            const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
            const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
            seed = static_cast<uint64_t>(wall) ^ (static_cast<uint64_t>(steady) * 0x9E3779B97F4A7C15ull);
            // Small enough to type back in as --seed.
            seed %= 1000000000000ull;
            break;
        }
    }
    // The value seeded is the value logged, so a clock-dealt play repeats when its logged number
    // is given to UseFixed, which applies it unreduced.
    Lumo::Random::Seed(seed);
    Lumo::Log::Info("Level " + std::to_string(levelId) + " is dealt with seed " + std::to_string(seed));
    return seed;
}

}  // namespace Fondant::Game::Common
