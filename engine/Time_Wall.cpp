/*
 * Reads the system's wall clock and cuts it to whole milliseconds since the epoch.
 */
#include <chrono>

#include "engine/Time.h"

namespace Lumo {

int64_t Time::UnixMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Lumo
