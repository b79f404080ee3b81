#pragma once

#include "engine/Component.h"

namespace Lumo::UI {

// Opacity and touch rules for a whole subtree: children multiply their alpha by `alpha`,
// cannot be used while `interactable` is off and let touches through while `blocksRaycasts`
// is off. `ignoreParentGroups` stops the effect of groups further up.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace Lumo::UI
