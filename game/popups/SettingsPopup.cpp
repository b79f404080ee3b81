/*
 * Lays out a column of buttons that change stored settings, and keeps their labels in line with
 * what is stored. Each switch handler follows one path: work out the next value from the current
 * one, store it, play the click, then refresh the labels through ShowSwitches. The popup holds no
 * copy of these settings; ShowSwitches reads them back from KitSettings, Motion and PlayerInput.
 * It does remember the language it was built in, which Close compares with the current one to
 * decide whether the home screen is loaded again.
 */
#include "popups/SettingsPopup.h"

#include <optional>
#include <string>

#include "common/AccountServices.h"
#include "core/Motion.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "services/GameToast.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;

}  // namespace

// The switches and the sign-out button stand 140 units apart, from 1040 down to 200, and are 120
// tall, so 20 units lie between them. The top one ends at 1160 of 1360, which leaves 200 for the
// title, whose box ends at 60 + 72 * 1.6, about 175. One more switch needs a taller panel or a
// smaller step.
void SettingsPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {760, 1360});
    auto* popup = object.AddComponent<SettingsPopup>();
    // Taken at build time, so going through the languages and back to this one before closing
    // counts as no change.
    popup->builtIn = Lumo::Translation::Current();
    PopupWidgets::Title(panel, _("Settings"), 60, 72);
    // The switches start with empty labels; ShowSwitches fills them at the end, once the button
    // fields are set.
    popup->languageButton = PopupWidgets::ActionButton(panel, "Language", "", Sprites::ButtonYellow,
                                                       {0, 1040}, [popup] { popup->NextLanguage(); });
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
    popup->signOutButton = PopupWidgets::ActionButton(panel, "SignOut", _("Sign out"), Sprites::ButtonYellow,
                                                      {0, 200}, [popup] { popup->SignOut(); });
    PopupWidgets::ActionButton(panel, "Close", _("Close"), Sprites::ButtonBlue, {0, 40},
                               [popup] { popup->Close(); });
    // The switches name their state ("Motion: Reduced", "Stick: Normal"): wide enough for it
    // at the largest text size.
    for (Lumo::UI::Button* button :
         {popup->languageButton, popup->soundButton, popup->musicButton, popup->motionButton,
          popup->textSizeButton, popup->stickButton, popup->signOutButton}) {
        auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        // The height stays as it was. The label is stretched to the button less 20 units at each
        // end, so it grows along with it, to 560.
        rect->sizeDelta = {SwitchWidth, rect->sizeDelta.y};
    }
    popup->ShowSwitches();
}

// The new state is not passed on to the label: ShowSwitches asks the settings again, so both come
// from one place.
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
    // The order of sizes is kept in KitSettings; this hands over the current per cent and stores
    // the answer.
    Scenes::KitSettings::SetTextSizePercent(
        Scenes::KitSettings::NextTextSize(Scenes::KitSettings::TextSizePercent()));
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

void SettingsPopup::NextStickSensitivity() {
    using Lumo::StickSensitivity;
    const StickSensitivity now = Core::PlayerInput::Sensitivity();
    // Low goes to Normal, Normal to High, and whatever is left, High included, back to Low.
    const StickSensitivity next = now == StickSensitivity::Low      ? StickSensitivity::Normal
                                  : now == StickSensitivity::Normal ? StickSensitivity::High
                                                                    : StickSensitivity::Low;
    Core::PlayerInput::SetSensitivity(next);
    Lumo::Audio::PlaySound("Button");
    ShowSwitches();
}

// An empty choice stands for the system's language. The round is none, English, German, Spanish,
// none: after Spanish no branch matches, so next stays empty. A new language needs a branch here,
// and a new fixed label needs its own rewording below, since ShowSwitches refreshes just the
// switches.
void SettingsPopup::NextLanguage() {
    using Lumo::Language;
    const std::optional<Language> chosen = Scenes::KitSettings::ChosenLanguage();
    std::optional<Language> next;
    if (!chosen) {
        next = Language::English;
    } else if (*chosen == Language::English) {
        next = Language::German;
    } else if (*chosen == Language::German) {
        next = Language::Spanish;
    }
    // Stored before the lookups below, which are meant to give words in the new language.
    Scenes::KitSettings::SetChosenLanguage(next);
    Lumo::Audio::PlaySound("Button");
    if (Lumo::Object* panel = GetObject()->FindChild("Panel")) {
        if (Lumo::Object* title = panel->FindChild("Title")) {
            title->GetComponent<Lumo::UI::Text>()->text = _("Settings");
        }
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(signOutButton)) {
        text->text = _("Sign out");
    }
    // The close button has no field, so it is found by the name it got in Build.
    if (Lumo::Object* panel = GetObject()->FindChild("Panel"); panel && panel->FindChild("Close")) {
        if (Lumo::UI::Text* text =
                PopupWidgets::LabelOf(panel->FindChild("Close")->GetComponent<Lumo::UI::Button>())) {
            text->text = _("Close");
        }
    }
    ShowSwitches();
}

void SettingsPopup::Close() {
    // Compared before Popup::Close, which destroys the popup's object and builtIn with it. After
    // that call only this local and static functions are used.
    const bool reword = Lumo::Translation::Current() != builtIn;
    Popup::Close();
    // The home screen is built again in the new language; a level keeps its screen as it is.
    if (reword && Lumo::SceneManager::ActiveScene() == Scenes::KitNavigation::HomeSceneName) {
        Lumo::SceneManager::LoadScene(Scenes::KitNavigation::HomeSceneName);
    }
}

// Does not close the popup itself. Without account services the player gets a toast and no
// sign-out is tried.
void SettingsPopup::SignOut() {
    Lumo::Audio::PlaySound("Button");
    if (Common::AccountServices* services = Common::AccountServices::Current()) {
        services->Logout();
    } else {
        GameToast::Show(_("Sign in is available on Android"));
    }
}

// Sets each switch's label from its stored value and skips a button that has no label. Build calls
// it last, and the switch handlers call it after each change.
void SettingsPopup::ShowSwitches() {
    PopupWidgets::ShowSoundSwitches(soundButton, musicButton);
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(motionButton)) {
        text->text = Core::Motion::Reduced() ? _("Motion: Reduced") : _("Motion: Full");
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(languageButton)) {
        const std::optional<Lumo::Language> chosen = Scenes::KitSettings::ChosenLanguage();
        // TRANSLATORS: {0} is "System" or a language's own name (English, Deutsch, Español).
        text->text = Lumo::Translation::Format(_("Language: {0}"),
                                               {chosen ? Lumo::Translation::Name(*chosen) : _("System")});
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(textSizeButton)) {
        // TRANSLATORS: {0} is the text size in per cent.
        std::string label = Lumo::Translation::Format(_("Text: {0} %"),
                                                      {std::to_string(Scenes::KitSettings::TextSizePercent())});
        // A no-break space: the number and its sign stay on one line.
        if (const size_t at = label.rfind(" %"); at != std::string::npos) {
            // The count of 1 replaces the space and keeps the sign: in "Text: 125 %" the match is
            // at 9. A translation with no space before the sign is left as it is.
            label.replace(at, 1, "\u00A0");
        }
        text->text = label;
    }
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(stickButton)) {
        // TRANSLATORS: {0} is Low, Normal or High.
        const std::string name(Core::PlayerInput::SensitivityName(Core::PlayerInput::Sensitivity()));
        // The name is translated on its own and then put into the translated pattern.
        text->text = Lumo::Translation::Format(_("Stick: {0}"), {_(name.c_str())});
    }
}

}  // namespace Fondant::Game::Popups
