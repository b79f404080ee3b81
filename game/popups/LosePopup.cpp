/*
 * Builds the lost-level screen on the shared result frame, adding the lost-life line and a replay
 * button. SetMissing then swaps the goal rows for the unfinished ones under a red heading.
 */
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

void LosePopup::SetMissing(const std::vector<GoalRow>& rows) {
    Lumo::UI::Text* heading = GoalsLine();
    // With nothing missing, the goal rows already shown stay.
    if (heading == nullptr || rows.empty()) {
        return;
    }
    const Lumo::Color red{0.7f, 0.12f, 0.2f, 1};
    heading->text = _("Still to do:");
    heading->color = red;
    // The heading's 60 units come off the top: rows start at 600 and get 170, ending at 770 as the
    // goal rows do.
    missing = ShowRows(rows, RowsTop + HeadingHeight, RowsHeight - HeadingHeight, red);
}

}  // namespace Fondant::Game::Popups
