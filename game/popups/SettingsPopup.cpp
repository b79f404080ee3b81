#include "popups/SettingsPopup.h"

#include <string>

#include "core/Motion.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "common/AccountServices.h"
#include "services/GameToast.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;

}  // namespace

void SettingsPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {760, 1220});
    auto* popup = object.AddComponent<SettingsPopup>();
    PopupWidgets::Line(panel, "Title", "Settings", 60, 72);
    popup->soundButton = PopupWidgets::ActionButton(panel, "Sound", "", Sprites::ButtonYellow, {0, 900},
                                                    [popup] { popup->ToggleSound(); });
    popup->musicButton = PopupWidgets::ActionButton(panel, "Music", "", Sprites::ButtonYellow, {0, 760},
                                                    [popup] { popup->ToggleMusic(); });
    popup->motionButton = PopupWidgets::ActionButton(panel, "Motion", "", Sprites::ButtonYellow, {0, 620},
                                                     [popup] { popup->ToggleMotion(); });
    popup->textSizeButton = PopupWidgets::ActionButton(panel, "TextSize", "", Sprites::ButtonYellow, {0, 480},
                                                       [popup] { popup->NextTextSize(); });
    popup->stickButton = PopupWidgets::ActionButton(panel, "Stick", "", Sprites::ButtonYellow, {0, 340},
                                                    [popup] { popup->NextStickSensitivity(); });
    popup->signOutButton = PopupWidgets::ActionButton(panel, "SignOut", "Sign out", Sprites::ButtonYellow,
                                                      {0, 200}, [popup] { popup->SignOut(); });
    PopupWidgets::ActionButton(panel, "Close", "Close", Sprites::ButtonBlue, {0, 40},
                               [popup] { popup->Close(); });
    // The switches name their state ("Motion: Reduced", "Stick: Normal"): wide enough for it
    // at the largest text size.
    for (Lumo::UI::Button* button : {popup->soundButton, popup->musicButton, popup->motionButton,
                                     popup->textSizeButton, popup->stickButton, popup->signOutButton}) {
        auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        rect->sizeDelta = {SwitchWidth, rect->sizeDelta.y};
    }
    popup->ShowSwitches();
}

void SettingsPopup::ToggleSound() {
    Scenes::KitSettings::SetSoundEnabled(!Scenes::KitSettings::SoundEnabled());
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::ToggleMusic() {
    Scenes::KitSettings::SetMusicEnabled(!Scenes::KitSettings::MusicEnabled());
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::ToggleMotion() {
    Core::Motion::SetReduced(!Core::Motion::Reduced());
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::NextTextSize() {
    Scenes::KitSettings::SetTextSizePercent(
        Scenes::KitSettings::NextTextSize(Scenes::KitSettings::TextSizePercent()));
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::NextStickSensitivity() {
    using Lumo::StickSensitivity;
    const StickSensitivity now = Core::PlayerInput::Sensitivity();
    const StickSensitivity next = now == StickSensitivity::Low      ? StickSensitivity::Normal
                                  : now == StickSensitivity::Normal ? StickSensitivity::High
                                                                    : StickSensitivity::Low;
    Core::PlayerInput::SetSensitivity(next);
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::SignOut() {
    Lumo::Audio::PlaySound("Button");
    if (Common::AccountServices* services = Common::AccountServices::Current()) {
        services->Logout();
    } else {
        GameToast::Show("Sign in is available on Android");
    }
}

void SettingsPopup::ShowSwitches() {
    PopupWidgets::ShowSoundSwitches(soundButton, musicButton);
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(motionButton)) {
        text->text = Core::Motion::Reduced() ? "Motion: Reduced" : "Motion: Full";
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(textSizeButton)) {
        // A no-break space: the number and its sign stay on one line.
        text->text = "Text: " + std::to_string(Scenes::KitSettings::TextSizePercent()) + "\u00A0%";
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(stickButton)) {
        text->text = "Stick: " + std::string(Core::PlayerInput::SensitivityName(Core::PlayerInput::Sensitivity()));
    }
}

}  // namespace Fondant::Game::Popups
