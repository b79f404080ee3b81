/*
 * Keeps a shared list of canvases and picks from it the roots to draw, in order. Awake adds a
 * canvas and OnDestroy takes it out, so no pointer outlives its canvas there.
 */
#include "Canvas.h"

#include <algorithm>

#include "CanvasScaler.h"
#include "EventSystem.h"
#include "RectTransform.h"
#include "engine/Object.h"

namespace Lumo::UI {

std::vector<Canvas*>& Canvas::Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

void Canvas::OnDestroy() { std::erase(Registry(), this); }

void Canvas::Awake() {
    Registry().push_back(this);
    if (!GetComponent<RectTransform>()) {
        GetObject()->AddComponent<RectTransform>();
    }
    // Controls need someone to hand them the pointer; a scene without its own gets one.
    EventSystem::Ensure();
}

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) {
        return 1;
    }
    // The floor keeps the factor above zero even when the screen reports a width or height of 0.
    return std::max(1e-4f, scaler->CurrentScale());
}

bool Canvas::IsRootCanvas() const {
    // Enabled() is not asked here, so a disabled canvas further up still makes this one nested.
    for (const Object* o = GetObject()->Parent(); o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : Registry()) {
        const Object* object = c->GetObject();
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) {
            continue;
        }
        if (c->Enabled() && c->IsRootCanvas()) {
            out.push_back(c);
        }
    }
    // Must stay stable: orders 1, 0, 0 come out as second, third, first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace Lumo::UI
