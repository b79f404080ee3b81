/*
 * Builds and drives the dim panel and instruction text used while a booster is being placed. Build
 * puts a canvas group on both parts, and the other methods reach opacity and touch handling
 * through those groups. The class keeps no state: the caller holds the returned parts and passes
 * them back in. A null part or a missing group is skipped, so SetOpacity can be given just one of
 * the two.
 */
#include "ui/BoosterOverlay.h"

#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Fondant::Game::UI {

BoosterOverlay::Parts BoosterOverlay::Build(Lumo::Object* canvas) {
    Parts parts;
    parts.panel =
        Lumo::UI::Controls::CreateImage("IngameBoosterPanel", canvas, {}, {0.05f, 0.02f, 0.1f, 0.8f});
    Lumo::UI::RectTransform* rect = parts.panel->GetRectTransform();
    // Both anchors lie on the parent's top edge, so a sizeDelta width of 0 means the parent's full
    // width, while 400 is the height itself.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 400};
    parts.panel->GetObject()->AddComponent<Lumo::UI::CanvasGroup>();

    parts.text = Lumo::UI::Controls::CreateText("IngameBoosterText", parts.panel->GetObject(), "", 56);
    parts.text->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    parts.text->color = {1, 0.95f, 0.85f, 1};
    parts.text->raycastTarget = false;
    parts.text->GetRectTransform()->StretchToParent(40, 40, 40, 40);
    // Its own group, so the text fades even if it is moved out of the panel.
    parts.text->GetObject()->AddComponent<Lumo::UI::CanvasGroup>();

    SetOpacity(parts.panel, parts.text, 0);
    // SetOpacity writes alpha alone, so letting touches through needs its own call.
    SetTakesTouches(parts.panel, false);
    return parts;
}

std::string BoosterOverlay::Instruction(Common::BoosterType type) {
    switch (type) {
        case Common::BoosterType::Lollipop:
            return _("Select a tile for the lollipop:");
        case Common::BoosterType::Bomb:
            return _("Select a tile for the bomb:");
        case Common::BoosterType::Switch:
            return _("Swap two tiles:");
        case Common::BoosterType::ColorBomb:
            return _("Select a tile for the color bomb:");
    }
    // Reached by a value outside the four cases; the caller then gets an empty instruction.
    return {};
}

void BoosterOverlay::SetOpacity(Lumo::UI::Image* panel, Lumo::UI::Text* text, float alpha) {
    for (Lumo::Component* part :
         {static_cast<Lumo::Component*>(panel), static_cast<Lumo::Component*>(text)}) {
        if (!part) {
            continue;
        }
        if (auto* group = part->GetObject()->GetComponent<Lumo::UI::CanvasGroup>()) {
            group->alpha = alpha;
        }
    }
}

void BoosterOverlay::SetTakesTouches(Lumo::UI::Image* panel, bool takes) {
    if (!panel) {
        return;
    }
    if (auto* group = panel->GetObject()->GetComponent<Lumo::UI::CanvasGroup>()) {
        group->blocksRaycasts = takes;
        group->interactable = takes;
    }
}

float BoosterOverlay::Opacity(const Lumo::Object* object) {
    const auto* group = object ? object->GetComponent<Lumo::UI::CanvasGroup>() : nullptr;
    // With no object or no group there is nothing to fade, so it counts as fully opaque.
    return group ? group->alpha : 1;
}

}  // namespace Fondant::Game::UI
