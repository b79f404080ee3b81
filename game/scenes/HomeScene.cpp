#include "scenes/HomeScene.h"

#include <exception>
#include <string>

#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/SettingsPopup.h"
#include "scenes/KitCounters.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "scenes/KitWidgets.h"

namespace Fondant::Game::Scenes {

HomeScene* HomeScene::Build() {
    Lumo::Object* canvas = KitWidgets::OpenScreen("HomeCanvas");
    auto* home = Lumo::Object::Create(ObjectName)->AddComponent<HomeScene>();
    home->canvasObject = canvas;
    Lumo::Object* content = KitWidgets::Content(canvas);
    home->counters = KitCounters::AddTo(KitWidgets::CounterStrip(content));

    KitWidgets::Label(content, "Title", "Fondant", {0, 620}, {1000, 220}, 160);
    KitWidgets::Label(content, "Subtitle", "a candy puzzle", {0, 780}, {1000, 80}, 56);
    home->playButton = KitWidgets::Button(content, "Play", "Play", KitSpriteNames::ButtonGreen, {0, 1150},
                                          {520, 180}, [home] { home->Play(); });
    home->settingsButton = KitWidgets::Button(content, "Settings", "Settings", KitSpriteNames::ButtonBlue,
                                              {0, 1400}, {420, 130}, [home] { home->OpenSettings(); });
    return home;
}

void HomeScene::Play() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::GoToLevelMap();
}

void HomeScene::OpenSettings() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::OpenPopup(nullptr, canvasObject, Popups::SettingsPopup::Name);
}

}  // namespace Fondant::Game::Scenes
