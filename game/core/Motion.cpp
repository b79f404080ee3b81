#include "core/Motion.h"

#include "engine/Settings.h"

namespace Fondant::Core {

bool Motion::Reduced() {
    return Lumo::Settings::GetInt(ReducedMotionKey, 0) != 0;
}

void Motion::SetReduced(bool reduced) {
    Lumo::Settings::SetInt(ReducedMotionKey, reduced ? 1 : 0);
    Lumo::Settings::Save();
}

}  // namespace Fondant::Core
