/*
 * Answers the current time from a replaceable source kept in one process-wide slot, falling back
 * to the system clock while that slot holds no function.
 */
#include "common/LocalClock.h"

#include <utility>

namespace Fondant::Game::Common {

namespace {
LocalClock::Source& CurrentSource() {
    // Built on first use, so a call made during static initialization still finds a constructed
    // slot.
    static LocalClock::Source source;
    return source;
}
}  // namespace

LocalClock::TimePoint LocalClock::Now() {
    const Source& source = CurrentSource();
    return source ? source() : std::chrono::system_clock::now();
}

LocalClock::Source LocalClock::SetSource(Source source) {
    return std::exchange(CurrentSource(), std::move(source));
}

}  // namespace Fondant::Game::Common
