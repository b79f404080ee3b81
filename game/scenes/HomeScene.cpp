/*
 * Builds the home screen and runs its buttons and its bobbing candies. Build makes the canvas and
 * the HomeScene component as separate objects, fills the canvas, then starts the candies moving.
 * Popups open on canvasObject, the same canvas that Update hands to the back action to close the
 * topmost one. The bobbing is a chain of tweens in which each finished swing starts the next, for
 * as long as the shared count bobsLeft is above zero.
 */
#include "scenes/HomeScene.h"

#include <exception>
#include <string>

#include "common/PuzzleMatchManager.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
#include "scenes/MapScenery.h"
#include "ui/CanvasKeys.h"

namespace Fondant::Game::Scenes {

HomeScene* HomeScene::Build() {
    Lumo::Object* canvas = KitWidgets::OpenScreen("HomeCanvas");
    auto* home = Lumo::Object::Create(ObjectName)->AddComponent<HomeScene>();
    home->canvasObject = canvas;
    Lumo::Object* content = KitWidgets::Content(canvas);
    Lumo::Object* strip = KitWidgets::CounterStrip(content);
    home->counters = KitCounters::AddTo(strip);
    KitWidgets::WireCounterStrip(strip, canvas);

    if (Lumo::Object* background = canvas->FindChild("Background")) {
        MapScenery::AddTo(background, nullptr);
    }
    home->BuildLogo(content);
    home->BuildFloaters(content);
    // The button callbacks keep a plain pointer to home, which is not part of the canvas, so the
    // component has to live as long as the buttons do.
    home->playButton = KitWidgets::Button(content, "Play", _("Play"), KitSpriteNames::ButtonGreen, {0, 1150},
                                          {520, 180}, [home] { home->Play(); });
    home->settingsButton = KitWidgets::Button(content, "Settings", _("Settings"), KitSpriteNames::ButtonBlue,
                                              {0, 1400}, {420, 130}, [home] { home->OpenSettings(); });
    home->coinShopButton =
        KitWidgets::Button(content, "CoinShop", _("Coin shop"), KitSpriteNames::ButtonYellow, {-230, 1600},
                           {420, 130}, [home] { home->OpenCoinShop(); });
    home->giftCodeButton = KitWidgets::Button(content, "GiftCode", _("Gift code"), KitSpriteNames::ButtonRed,
                                              {230, 1600}, {420, 130}, [home] { home->OpenGiftCode(); });
    auto* keys = canvas->AddComponent<UI::CanvasKeys>();
    keys->canvas = canvas;
    keys->screenButtons = content;
    // The play button must exist by now, since its object is read here.
    keys->screenFocus.first = home->playButton->GetObject();
    // Has to follow BuildFloaters: it loops over the floaters, and with an empty list nothing
    // would move.
    home->StartBobbing();
    return home;
}

void HomeScene::BuildLogo(Lumo::Object* content) {
    Lumo::UI::Image* banner = Lumo::UI::Controls::CreateImage("Logo", content, KitSpriteNames::LogoBanner);
    banner->raycastTarget = false;
    Lumo::UI::RectTransform* rect = banner->GetRectTransform();
    rect->anchorMin = {0.5f, 1};
    rect->anchorMax = {0.5f, 1};
    // The anchor is the top centre and y points up there, so distances down the screen are
    // negated. Half the height is added because the position is that of the banner's middle, which
    // leaves its top edge LogoTop below the anchor.
    rect->anchoredPosition = {0, -LogoTop - LogoSize.y / 2};
    rect->sizeDelta = LogoSize;
    // The name on the banner's ribbon, with a shadow under it.
    const float ribbon = LogoTop + LogoSize.y * 0.38f;
    // Made before the title so that it lies behind it, 6 to the right and 8 lower.
    Lumo::UI::Text* shadow = KitWidgets::Label(content, "TitleShadow", "Fondant", {6, ribbon + 8}, {800, 160}, 124);
    shadow->color = {0.45f, 0.03f, 0.2f, 0.8f};
    Lumo::UI::Text* title = KitWidgets::Label(content, "Title", "Fondant", {0, ribbon}, {800, 160}, 124);
    title->color = Lumo::Color::White();
    KitWidgets::Label(content, "Subtitle", _("a candy puzzle"), {0, LogoTop + LogoSize.y + 40}, {1000, 80},
                      56);
}

// Places are given as x from the centre and y down from the top, so {-420, 300} becomes the
// anchored position {-420, -300}.
void HomeScene::BuildFloaters(Lumo::Object* content) {
    struct Place {
        const char* sprite;
        Lumo::Vec2 at;
        float size;
    };
    // In the free bands beside and under the logo and below the buttons.
    const Place places[] = {
        {"RedCandy", {-420, 300}, 120},          {"YellowCandyWrapped", {430, 290}, 130},
        {"BlueCandy", {-455, 860}, 110},         {"GreenCandyHorizontalStriped", {455, 880}, 110},
        {"ColorBomb", {-400, 1790}, 130},        {"PurpleCandy", {0, 1800}, 100},
        {"OrangeCandyVerticalStriped", {400, 1780}, 120},
    };
    for (const Place& place : places) {
        Lumo::UI::Image* candy = Lumo::UI::Controls::CreateImage("Floater", content, place.sprite);
        candy->raycastTarget = false;
        Lumo::UI::RectTransform* rect = candy->GetRectTransform();
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        rect->anchoredPosition = {place.at.x, -place.at.y};
        rect->sizeDelta = {place.size, place.size};
        // Both lists grow together: Bob uses one index for the floater and its rest position.
        floaters.push_back(rect);
        floaterRest.push_back(rect->anchoredPosition);
    }
}

// The candies bob for a while after the screen opens or the player touches it, then rest, so
// an idle home screen does not keep redrawing.
void HomeScene::StartBobbing() {
    bobsLeft = BobCycles;
    for (size_t i = 0; i < floaters.size(); ++i) {
        // Even floaters start upward and odd ones downward, so neighbours in the list move against
        // each other.
        Bob(i, (i % 2 == 0) ? 1.0f : -1.0f);
    }
}

// One half swing, from wherever the floater is now to BobHeight above or below its rest position.
// The first swing starts from the middle, later ones cover the full height.
void HomeScene::Bob(size_t index, float direction) {
    Lumo::UI::RectTransform* rect = floaters[index];
    const Lumo::Vec2 rest = floaterRest[index];
    // Four different speeds keep the candies out of step: indices 0 to 3 take 0.9, 1.03, 1.16 and
    // 1.29 seconds, and index 4 takes 0.9 again.
    const float seconds = 0.9f + 0.13f * static_cast<float>(index % 4);
    const float from = rect->anchoredPosition.y - rest.y;
    const float to = direction * BobHeight;
    Lumo::Tween::Value(from, to, seconds,
                       [rect, rest](float y) { rect->anchoredPosition = {rest.x, rest.y + y}; },
                       Lumo::Ease::InOutQuad, rect->GetObject())
        .OnComplete([this, index, direction] {
            // The first floater counts the cycles for all of them.
            if (index == 0 && direction < 0) {
                // Floater 0 starts upward, so the end of its downward swing closes one full cycle
                // of about 1.8 seconds.
                --bobsLeft;
            }
            if (bobsLeft > 0) {
                Bob(index, -direction);
            } else {
                floaters[index]->anchoredPosition = floaterRest[index];
            }
        });
}

// Turns false when floater 0 ends its last cycle; slower floaters may still be finishing a swing
// then.
bool HomeScene::IsBobbing() const {
    return bobsLeft > 0;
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
    if (Core::PlayerInput::Back()) {
        KitWidgets::CloseTopmostPopup(canvasObject, Core::PlayerInput::PadBack());
    }
    // While cycles are left a touch changes nothing: another start would put a second chain of
    // tweens on each floater.
    if (Lumo::Input::GetMouseButtonDown(0) && bobsLeft <= 0) {
        StartBobbing();
    }
}

void HomeScene::OpenSettings() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::OpenPopup(nullptr, canvasObject, Popups::SettingsPopup::Name);
}

}  // namespace Fondant::Game::Scenes
