/*
 * Registers the builders of popups and scenes under their names, so that opening one by name runs
 * the matching builder. The win and lose popups are first built by their own classes, then get a
 * map button and new click handlers that go through the lives check. Building the game scene also
 * applies the stored settings, registers the sounds and adds the gate that
 * KitNavigation::PlayIfLivesLeft looks for on the canvas.
 */
#include "scenes/KitScenes.h"

#include <string>

#include "common/PuzzleMatchManager.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/BuyLivesPopup.h"
#include "popups/ExitLevelPopup.h"
#include "popups/GiftCodePopup.h"
#include "popups/LosePopup.h"
#include "popups/PopupWidgets.h"
#include "popups/SettingsPopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "scenes/HomeScene.h"
#include "scenes/KitLivesGate.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "scenes/KitWidgets.h"
#include "scenes/LevelMapScene.h"
#include "ui/PadGreeting.h"

namespace Fondant::Game::Scenes {

namespace {

// Searches the popup's "Panel" child; null if the panel, the named child or its button component
// is missing.
Lumo::UI::Button* PanelButton(Lumo::Object& popup, const char* name) {
    Lumo::Object* panel = popup.FindChild("Panel");
    Lumo::Object* child = panel ? panel->FindChild(name) : nullptr;
    return child ? child->GetComponent<Lumo::UI::Button>() : nullptr;
}

// Accepts a null button, so callers can pass on a failed lookup unchecked. The height stays as it
// was built; only position and width change.
void Place(Lumo::UI::Button* button, Lumo::Vec2 position, float width) {
    if (auto* rect = button ? button->GetObject()->GetComponent<Lumo::UI::RectTransform>() : nullptr) {
        rect->anchoredPosition = position;
        rect->sizeDelta = {width, rect->sizeDelta.y};
    }
}

// A button that closes the screen and returns to the level map.
void AddMapButton(Lumo::Object& popup, Popups::Popup* base, Lumo::Vec2 position, float width) {
    Lumo::Object* panel = popup.FindChild("Panel");
    if (!panel) {
        return;
    }
    Lumo::UI::Button* map = Popups::PopupWidgets::ActionButton(panel, "Map", _("Map"),
                                                               KitSpriteNames::ButtonBlue, position, [base] {
                                                                   Lumo::Audio::PlaySound("Button");
                                                                   base->Close();
                                                                   KitNavigation::GoToLevelMap();
                                                               });
    Place(map, position, width);
}

void BuildWinPopup(Lumo::Object& object) {
    Popups::WinPopup::Build(object);
    auto* win = object.GetComponent<Popups::WinPopup>();
    Lumo::UI::Button* replay = PanelButton(object, "Replay");
    Lumo::UI::Button* next = PanelButton(object, "Next");
    // Added before SpreadButtons, so the map button is already in the panel when that runs.
    AddMapButton(object, win, {-Popups::WinPopup::ButtonSpacing / 2, Popups::WinPopup::ButtonRowY},
                 Popups::WinPopup::ButtonWidth);
    win->SpreadButtons();
    if (replay) {
        // Takes out whatever Build attached: a listener left in place would run beside the new one
        // and get round the lives check.
        replay->onClick.RemoveAllListeners();
        replay->onClick.AddListener(
            [win] { KitNavigation::PlayIfLivesLeft(win->scene, win, [win] { win->Replay(); }); });
    }
    if (next) {
        next->onClick.RemoveAllListeners();
        next->onClick.AddListener([win] {
            // With no next level the click does nothing and the popup stays open.
            if (!win->HasNextLevel()) {
                return;
            }
            // Picked now, so lives bought first lead straight into the next level.
            if (Common::PuzzleMatchManager::instance) {
                // After a win on level 4 this stores 5, the number LevelToOpen returns when the
                // game scene is next loaded.
                Common::PuzzleMatchManager::instance->lastSelectedLevel = win->Level() + 1;
            }
            KitNavigation::PlayIfLivesLeft(win->scene, win, [win] { win->NextLevel(); });
        });
    }
}

void BuildLosePopup(Lumo::Object& object) {
    Popups::LosePopup::Build(object);
    auto* lose = object.GetComponent<Popups::LosePopup>();
    Lumo::UI::Button* replay = PanelButton(object, "Replay");
    // Clear of the panel's border, as on the win.
    AddMapButton(object, lose, {-170, 60}, 300);
    // The same row and width as the map button: positions 340 apart with widths of 300 leave a gap
    // of 40 between the two.
    Place(replay, {170, 60}, 300);
    if (replay) {
        replay->onClick.RemoveAllListeners();
        replay->onClick.AddListener(
            [lose] { KitNavigation::PlayIfLivesLeft(lose->scene, lose, [lose] { lose->Replay(); }); });
    }
}

}  // namespace

void RegisterKitPopups() {
    Lumo::Prefabs::Register(Popups::BuyLivesPopup::Name, &Popups::BuyLivesPopup::Build);
    Lumo::Prefabs::Register(Popups::BuyCoinsPopup::Name, &Popups::BuyCoinsPopup::Build);
    Lumo::Prefabs::Register(Popups::GiftCodePopup::Name, &Popups::GiftCodePopup::Build);
    Lumo::Prefabs::Register(Popups::ExitLevelPopup::Name, &Popups::ExitLevelPopup::Build);
    Lumo::Prefabs::Register(Popups::SettingsPopup::Name, &Popups::SettingsPopup::Build);
    // Win and lose are registered with the wrappers above, not with the popups' own Build;
    // otherwise they would open without the map button and the lives check.
    Lumo::Prefabs::Register(Popups::WinPopup::Name, &BuildWinPopup);
    Lumo::Prefabs::Register(Popups::LosePopup::Name, &BuildLosePopup);
}

void RegisterKitScenes(int firstLevel) {
    RegisterGamePopups();
    RegisterKitPopups();
    Lumo::SceneManager::Register(KitNavigation::HomeSceneName, [] { HomeScene::Build(); });
    Lumo::SceneManager::Register(KitNavigation::LevelMapSceneName, [] { LevelMapScene::Build(); });
    // LevelToOpen is called inside the builder, so each load sees the level picked last. Calling
    // it at registration would fix the choice for the whole session; only firstLevel is captured
    // here.
    Lumo::SceneManager::Register(KitNavigation::GameSceneName,
                                 [firstLevel] { BuildKitGameScene(KitNavigation::LevelToOpen(firstLevel)); });
}

GameSceneParts BuildKitGameScene(int levelNumber) {
    GameSceneParts parts = BuildGameScene(levelNumber);
    // These four calls match those in KitWidgets::OpenScreen, so a game scene opened without a
    // menu before it has the settings and sounds too.
    KitSettings::Apply();
    Core::PlayerInput::Apply();
    UI::PadGreeting::EnsureExists();
    KitWidgets::RegisterSounds();
    GameScene* scene = parts.scene;
    // The gate needs its scene set: with a null scene Decide goes to the level map even when lives
    // are left, and ScreenClear cannot see open popups.
    parts.canvas->AddComponent<KitLivesGate>()->scene = scene;
    return parts;
}

}  // namespace Fondant::Game::Scenes
