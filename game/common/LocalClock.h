#pragma once

#include <chrono>
#include <functional>

namespace Fondant::Game::Common {

// The wall clock the lives countdown reads. Tests and tools replace its source to simulate a
// player who comes back hours or days later; the engine's frame clock is not used for this,
// because lives must regenerate while the game is not running.
class LocalClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Source = std::function<TimePoint()>;

    static TimePoint Now();
    // Replaces the source and returns the previous one; an empty source means the system clock.
    static Source SetSource(Source source);
};

}  // namespace Fondant::Game::Common
