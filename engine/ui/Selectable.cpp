/*
 * Keeps a control's tint in step with its state by recomputing it on each LateUpdate, so a change
 * in a canvas group above shows without any notification.
 */
#include "Selectable.h"

#include "CanvasGroup.h"
#include "Graphic.h"
#include "RectTransform.h"
#include "engine/Object.h"

namespace Lumo::UI {

void Selectable::Awake() {
    if (!GetComponent<RectTransform>()) {
        GetObject()->AddComponent<RectTransform>();
    }
    if (!targetGraphic) {
        targetGraphic = GetComponent<Graphic>();
    }
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) {
        return false;
    }
    for (const Object* o = GetObject(); o; o = o->Parent()) {
        // A disabled group is skipped entirely, including its ignoreParentGroups; an enabled one
        // has its own flag checked before it can end the climb.
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        if (g && g->Enabled()) {
            if (!g->interactable) {
                return false;
            }
            if (g->ignoreParentGroups) {
                break;
            }
        }
    }
    return true;
}

void Selectable::LateUpdate() {
    if (targetGraphic) {
        targetGraphic->tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : normalColor;
    }
}

void Selectable::OnDisable() {
    // Otherwise a control disabled in mid-press could come back still pressed.
    pressed = false;
    if (targetGraphic) {
        targetGraphic->tint = normalColor;
    }
}

}  // namespace Lumo::UI
