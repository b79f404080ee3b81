/*
 * Shows a bonus message and closes itself ShownSeconds after Start.
 */
#include "popups/SpecialCandiesAwardPopup.h"

#include "engine/Object.h"
#include "engine/Translation.h"
#include "popups/PopupWidgets.h"

namespace Fondant::Game::Popups {

void SpecialCandiesAwardPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 360});
    object.AddComponent<SpecialCandiesAwardPopup>();
    // The title's box ends at 70 + 80 * 1.6 = 198, so the line at 210 starts just below it.
    PopupWidgets::Title(panel, _("Bonus time!"), 70, 80);
    PopupWidgets::Line(panel, "Text", _("Moves left become special candies"), 210, 40);
}

void SpecialCandiesAwardPopup::Start() {
    StartRoutine(CloseLater());
}

Lumo::Routine SpecialCandiesAwardPopup::CloseLater() {
    co_await Lumo::WaitForSeconds{ShownSeconds};
    Close();
}

}  // namespace Fondant::Game::Popups
