/*
 * A plain message panel over a transparent, screen-wide button that closes it. Build leaves both
 * texts empty, and SetText finds them by name and fills them, so it must run for anything to be
 * read.
 */
#include "popups/MessagePopup.h"

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::Popups {

void MessagePopup::Build(Lumo::Object& object) {
    object.AddComponent<Lumo::UI::RectTransform>()->StretchToParent();
    object.AddComponent<Lumo::UI::Image>()->color = {0, 0, 0, 0};
    auto* popup = object.AddComponent<MessagePopup>();
    object.AddComponent<Lumo::UI::Button>()->onClick.AddListener([popup] { popup->Close(); });

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("Panel", &object, Scenes::SpriteNames::Panel);
    // Lets taps on the panel through to the button behind.
    panel->raycastTarget = false;
    panel->GetRectTransform()->sizeDelta = {820, 520};
    Lumo::UI::Text* head = Lumo::UI::Controls::CreateText("Title", panel->GetObject(), "", 72);
    head->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    head->color = {0.35f, 0.15f, 0.1f, 1};
    // Title and message split the panel's 520 units: each is 200 high, and they meet at the middle
    // with 60 left above and below.
    head->GetRectTransform()->StretchToParent(40, 260, 40, 60);
    Lumo::UI::Text* body = Lumo::UI::Controls::CreateText("Message", panel->GetObject(), "", 40);
    body->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    body->color = {0.3f, 0.2f, 0.15f, 1};
    body->GetRectTransform()->StretchToParent(40, 60, 40, 260);
}

void MessagePopup::SetText(const std::string& titleText, const std::string& message) {
    // Kept before the panel lookup, so Title() answers without one. The message is not kept.
    title = titleText;
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (!panel) {
        return;
    }
    if (Lumo::Object* head = panel->FindChild("Title")) {
        head->GetComponent<Lumo::UI::Text>()->text = titleText;
    }
    if (Lumo::Object* body = panel->FindChild("Message")) {
        body->GetComponent<Lumo::UI::Text>()->text = message;
    }
}

}  // namespace Fondant::Game::Popups
