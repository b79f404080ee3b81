#include "core/Motion.h"

#include "engine/Settings.h"

namespace Fondant::Core {

namespace {
bool systemPrefersReduced = false;
}

bool Motion::Reduced() {
    return Lumo::Settings::GetInt(ReducedMotionKey, systemPrefersReduced ? 1 : 0) != 0;
}

void Motion::SetReduced(bool reduced) {
    Lumo::Settings::SetInt(ReducedMotionKey, reduced ? 1 : 0);
    Lumo::Settings::Save();
}

void Motion::SetSystemPrefersReduced(bool reduced) {
    systemPrefersReduced = reduced;
}

bool Motion::SystemPrefersReduced() {
    return systemPrefersReduced;
}

}  // namespace Fondant::Core
