#include "popups/LosePopup.h"

#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::Popups {

void LosePopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = BuildFrame(object, _("Level failed"));
    auto* popup = object.AddComponent<LosePopup>();
    PopupWidgets::Line(panel, "Lives", _("You lost a life."), 280, 40);
    PopupWidgets::ActionButton(panel, "Replay", _("Try again"), Scenes::SpriteNames::ButtonGreen, {0, 60},
                               [popup] { popup->Replay(); });
}

void LosePopup::SetMissing(const std::vector<std::string>& lines) {
    missing = lines;
    Lumo::UI::Text* text = GoalsLine();
    if (text == nullptr || lines.empty()) {
        return;
    }
    std::string shown = _("Still to do:");
    for (const std::string& line : lines) {
        shown += "\n" + line;
    }
    text->text = shown;
    text->color = {0.7f, 0.12f, 0.2f, 1};
}

}  // namespace Fondant::Game::Popups
