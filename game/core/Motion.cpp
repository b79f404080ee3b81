#include "core/Motion.h"

#include "engine/Paths.h"
#include "engine/Settings.h"

namespace Fondant::Core {

// Asked by every burst, candy and pop-up the board shows: the setting is looked up again only
// after the settings or the data path changed.
bool Motion::Reduced() {
    static uint64_t seenChanges = 0;
    static uint64_t seenPath = 0;
    static bool reduced = false;
    if (seenChanges != Lumo::Settings::Changes() || seenPath != Lumo::Paths::PersistentDataPathGeneration()) {
        reduced = Lumo::Settings::GetInt(ReducedMotionKey, 0) != 0;
        // Read after the look-up, which may have loaded the store itself.
        seenChanges = Lumo::Settings::Changes();
        seenPath = Lumo::Paths::PersistentDataPathGeneration();
    }
    return reduced;
}

void Motion::SetReduced(bool reduced) {
    Lumo::Settings::SetInt(ReducedMotionKey, reduced ? 1 : 0);
    Lumo::Settings::Save();
}

}  // namespace Fondant::Core
