#include "scenes/HomeScene.h"

#include <exception>
#include <string>

#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/GiftCodePopup.h"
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
    Lumo::Object* strip = KitWidgets::CounterStrip(content);
    home->counters = KitCounters::AddTo(strip);
    KitWidgets::WireCounterStrip(strip, canvas);

    KitWidgets::Label(content, "Title", "Fondant", {0, 620}, {1000, 220}, 160);
    KitWidgets::Label(content, "Subtitle", "a candy puzzle", {0, 780}, {1000, 80}, 56);
    home->playButton = KitWidgets::Button(content, "Play", "Play", KitSpriteNames::ButtonGreen, {0, 1150},
                                          {520, 180}, [home] { home->Play(); });
    home->settingsButton = KitWidgets::Button(content, "Settings", "Settings", KitSpriteNames::ButtonBlue,
                                              {0, 1400}, {420, 130}, [home] { home->OpenSettings(); });
    home->coinShopButton = KitWidgets::Button(content, "CoinShop", "Coin shop", KitSpriteNames::ButtonYellow,
                                              {-230, 1600}, {420, 130}, [home] { home->OpenCoinShop(); });
    home->giftCodeButton = KitWidgets::Button(content, "GiftCode", "Gift code", KitSpriteNames::ButtonRed,
                                              {230, 1600}, {420, 130}, [home] { home->OpenGiftCode(); });
    return home;
}

void HomeScene::Play() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::GoToLevelMap();
}

void HomeScene::OpenCoinShop() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::OpenPopup(nullptr, canvasObject, Popups::BuyCoinsPopup::Name);
}

// The gift popup dims the home screen itself, as the other popups' openers do for them.
void HomeScene::OpenGiftCode() {
    Lumo::Audio::PlaySound("Button");
    Lumo::Prefabs::Instantiate(Popups::GiftCodePopup::Name, canvasObject);
}

void HomeScene::Update() {
    if (Lumo::Input::GetKeyDown(Lumo::Key::Escape)) {
        KitWidgets::CloseTopmostPopup(canvasObject);
    }
}

void HomeScene::OpenSettings() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::OpenPopup(nullptr, canvasObject, Popups::SettingsPopup::Name);
}

}  // namespace Fondant::Game::Scenes
