#include "popups/LosePopup.h"

#include "engine/Object.h"
#include "popups/PopupWidgets.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::Popups {

void LosePopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = BuildFrame(object, "Level failed");
    auto* popup = object.AddComponent<LosePopup>();
    PopupWidgets::Line(panel, "Lives", "You lost a life.", 280, 40);
    PopupWidgets::ActionButton(panel, "Replay", "Try again", Scenes::SpriteNames::ButtonGreen, {0, 60},
                               [popup] { popup->Replay(); });
}

}  // namespace Fondant::Game::Popups
