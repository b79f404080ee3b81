/*
 * Shows a waiting message whose dots cycle while a timer runs, then closes. Start launches two
 * routines side by side: Animate rewrites the text in a loop without an end of its own, and
 * CloseLater closes the popup after ShownSeconds. Animate and Shown both reach the text through
 * Message, by the names given in Build.
 */
#include "popups/RegenLevelPopup.h"

#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"

namespace Fondant::Game::Popups {

namespace {

Lumo::UI::Text* Message(const Lumo::Object* popup) {
    Lumo::Object* panel = popup->FindChild("Panel");
    Lumo::Object* text = panel ? panel->FindChild("Text") : nullptr;
    return text ? text->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace

void RegenLevelPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 300});
    object.AddComponent<RegenLevelPopup>();
    Lumo::UI::Text* text = PopupWidgets::Line(panel, "Text", TextAt(0), 110, 56);
    // Left aligned, so the words stay put while the dots come and go.
    text->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    text->GetRectTransform()->sizeDelta = {-160, 90};
}

// Steps 0, 1 and 2 give one, two and three dots, and step 3 starts again at one. The step must not
// be negative, since the count is cast to size_t.
std::string RegenLevelPopup::TextAt(int step) {
    return _("Regenerating level") + std::string(static_cast<size_t>(step % 3 + 1), '.');
}

std::string RegenLevelPopup::Shown() const {
    const Lumo::UI::Text* text = Message(GetObject());
    return text ? text->text : std::string();
}

void RegenLevelPopup::Start() {
    StartRoutine(Animate());
    StartRoutine(CloseLater());
}

Lumo::Routine RegenLevelPopup::Animate() {
    for (int step = 0;; ++step) {
        if (Lumo::UI::Text* text = Message(GetObject())) {
            text->text = TextAt(step);
        }
        co_await Lumo::WaitForSeconds{DotSeconds};
    }
}

Lumo::Routine RegenLevelPopup::CloseLater() {
    co_await Lumo::WaitForSeconds{ShownSeconds};
    Close();
}

}  // namespace Fondant::Game::Popups
