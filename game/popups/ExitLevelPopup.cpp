/*
 * Builds the pause popup of a level and carries out its choices: resume, settings or leave.
 * Whether leaving costs a life is asked of the scene twice, in Start for the warning text and
 * again in Leave for the charge, so the answer at the moment of leaving decides.
 */
#include "popups/ExitLevelPopup.h"

#include "common/AccountServices.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Translation.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "popups/SettingsPopup.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSpriteNames.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;
}

void ExitLevelPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {800, 820});
    auto* popup = object.AddComponent<ExitLevelPopup>();
    PopupWidgets::Title(panel, _("Paused"), 60, 72);
    popup->warning = PopupWidgets::Line(panel, "Warning", _("Leaving the level costs a life."), 190, 40);
    PopupWidgets::ActionButton(panel, "Resume", _("Resume"), Sprites::ButtonGreen, {0, 380},
                               [popup] { popup->Resume(); });
    PopupWidgets::ActionButton(panel, "Settings", _("Settings"), Sprites::ButtonYellow, {0, 220}, [popup] {
        // Read before Close, so that opening the settings afterwards does not go through the
        // popup.
        Scenes::GameScene* owner = popup->scene;
        popup->Close();
        if (owner) {
            owner->OpenPopup(SettingsPopup::Name, {}, true);
        }
    });
    PopupWidgets::ActionButton(panel, "Leave", _("Leave level"), Sprites::ButtonRed, {0, 60},
                               [popup] { popup->Leave(); });
}

void ExitLevelPopup::Start() {
    // Paused while the winning move's cascade plays: the level is won and leaving costs nothing.
    if (warning && scene && !scene->QuitGivesUpLevel()) {
        warning->text = _("Your win is kept if you leave.");
    }
}

void ExitLevelPopup::Resume() {
    Lumo::Audio::PlaySound("Button");
    Close();
}

void ExitLevelPopup::Leave() {
    Lumo::Audio::PlaySound("Button");
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    // A level whose goals are met is won, its cascade still playing: leaving it gives up nothing.
    const bool givesUp = !scene || scene->QuitGivesUpLevel();
    if (givesUp && manager && manager->livesSystem) {
        manager->livesSystem->RemoveLife();
        if (scene) {
            scene->LifeTaken();
        }
    }
    // Flushed after RemoveLife, so the lost life is already counted when this runs, and before the
    // change to the level map.
    Common::AccountServices::Flush(true);
    Close();
    Scenes::KitNavigation::GoToLevelMap();
}

}  // namespace Fondant::Game::Popups
