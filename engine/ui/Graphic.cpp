/*
 * Makes sure a graphic's object has a RectTransform, keeping one already there, and reaches the
 * canvas through it; without one the canvas is null.
 */
#include "Graphic.h"

#include "RectTransform.h"
#include "engine/Object.h"

namespace Lumo::UI {

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) {
        GetObject()->AddComponent<RectTransform>();
    }
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    const RectTransform* rt = GetRectTransform();
    return rt ? rt->RootCanvas() : nullptr;
}

}  // namespace Lumo::UI
