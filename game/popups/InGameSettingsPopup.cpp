/*
 * Builds the small in-level menu and handles its four buttons. Build stacks them from the bottom
 * up, keeps room for a title above, and ends with ShowSwitches, because the sound and music
 * buttons are created without a label. Either toggle writes its setting through KitSettings and
 * then shows both switches again. Resume and Leave close the popup, and Leave then asks the scene
 * to open the exit popup.
 */
#include "popups/InGameSettingsPopup.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/ExitLevelPopup.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/KitSettings.h"
#include "scenes/KitWidgets.h"
#include "scenes/KitSpriteNames.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;

// Room above the top button for the title; Build adds it to the menu's height.
constexpr float TitleHeight = 130;

// Rows count from the bottom. Row 0 stands one gap above the lower edge and each further row is a
// button and a gap higher, so row 3 starts at three heights and four gaps.
Lumo::UI::Button* ColumnButton(Lumo::Object* menu, const char* name, const char* label, const char* sprite,
                               int row, std::function<void()> onClick) {
    Lumo::UI::Button* button = Lumo::UI::Controls::CreateButton(name, menu, label, sprite);
    auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->sizeDelta = {InGameSettingsPopup::ButtonWidth, InGameSettingsPopup::ButtonHeight};
    rect->anchoredPosition = {
        InGameSettingsPopup::ColumnInset,
        InGameSettingsPopup::ButtonGap +
            static_cast<float>(row) * (InGameSettingsPopup::ButtonHeight + InGameSettingsPopup::ButtonGap)};
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(button)) {
        text->fontSize = 40;
        text->color = Scenes::KitWidgets::LabelColour(sprite);
    }
    button->onClick.AddListener(std::move(onClick));
    return button;
}

}  // namespace

void InGameSettingsPopup::Build(Lumo::Object& object) {
    auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
    // Must match the number of ColumnButton calls below. Four rows take four button heights and
    // five gaps, since there is one below the first button and one above the last.
    constexpr int Rows = 4;
    rect->anchorMin = {0.5f, 0.5f};
    rect->anchorMax = {0.5f, 0.5f};
    rect->pivot = {0, 0};
    // Just above the footer, the column's left edge on the menu anchor.
    rect->anchoredPosition = {-ColumnInset, 232};
    rect->sizeDelta = {ButtonWidth + 2 * ColumnInset,
                       Rows * (ButtonHeight + ButtonGap) + ButtonGap + TitleHeight};
    auto* popup = object.AddComponent<InGameSettingsPopup>();

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("Panel", &object, Sprites::Panel);
    panel->GetRectTransform()->StretchToParent();
    Lumo::Object* menu = panel->GetObject();
    // Its corners are small, a narrow menu's: the title keeps clear of the rim above it.
    PopupWidgets::Line(menu, "Title", _("Paused"), 36, 60);

    popup->leaveButton =
        ColumnButton(&object, "Leave", _("Leave level"), Sprites::ButtonRed, 0, [popup] { popup->Leave(); });
    popup->soundButton =
        ColumnButton(&object, "Sound", "", Sprites::ButtonYellow, 1, [popup] { popup->ToggleSound(); });
    popup->musicButton =
        ColumnButton(&object, "Music", "", Sprites::ButtonYellow, 2, [popup] { popup->ToggleMusic(); });
    popup->resumeButton =
        ColumnButton(&object, "Resume", _("Resume"), Sprites::ButtonGreen, 3, [popup] { popup->Resume(); });
    // Needs both switch buttons assigned, as it passes their pointers on.
    popup->ShowSwitches();
}

// The column's left edge, measured from the menu's anchor: as built, -ColumnInset for the menu
// plus ColumnInset for the button gives 0. The two can be added because the button is a direct
// child of the menu and both have their pivot at the left. A missing part counts as 0.
float InGameSettingsPopup::ButtonColumnX() const {
    const auto* menu = GetComponent<Lumo::UI::RectTransform>();
    const auto* music =
        musicButton ? musicButton->GetObject()->GetComponent<Lumo::UI::RectTransform>() : nullptr;
    return (menu ? menu->anchoredPosition.x : 0) + (music ? music->anchoredPosition.x : 0);
}

void InGameSettingsPopup::Resume() {
    Lumo::Audio::PlaySound("Button");
    Close();
}

void InGameSettingsPopup::ToggleMusic() {
    Scenes::KitSettings::SetMusicEnabled(!Scenes::KitSettings::MusicEnabled());
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void InGameSettingsPopup::ToggleSound() {
    Scenes::KitSettings::SetSoundEnabled(!Scenes::KitSettings::SoundEnabled());
    // Played after the setting is written, so the click already falls under the new setting.
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void InGameSettingsPopup::Leave() {
    Lumo::Audio::PlaySound("Button");
    // Read before Close, so that the exit popup is opened without going through this one. No life
    // is taken here; that is left to ExitLevelPopup.
    Scenes::GameScene* owner = scene;
    Close();
    if (owner) {
        owner->OpenPopup(ExitLevelPopup::Name, {}, true);
    }
}

void InGameSettingsPopup::ShowSwitches() {
    PopupWidgets::ShowSoundSwitches(soundButton, musicButton);
}

}  // namespace Fondant::Game::Popups
