/*
 * Builds and adjusts the parts that popups share, through static functions that keep no state
 * between calls. A popup's Build starts with Frame, then passes the returned panel to Title, Line
 * and ActionButton, which hang their parts on it by anchors. Child names tie the steps together:
 * KeepInSafeArea finds the panel by "Panel", and LabelOf finds a button's words by "Text". Heights
 * count down from the top edge for lines and rows, and up from the bottom edge for action buttons.
 */
#include "popups/PopupWidgets.h"

#include <string>
#include <utility>

#include "core/FitUi.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/KitSettings.h"
#include "scenes/KitWidgets.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::Popups {

namespace {
const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};
constexpr float LabelInset = 20;
// Where the panel's rim bends into its corners, as far in as a title's line reaches.
constexpr float TitleInset = 100;
}

// The backdrop has zero alpha, so the scene shows through, yet it is an image spread over the
// whole parent. The panel must keep the name "Panel", by which KeepInSafeArea and the popups look
// it up later.
Lumo::Object* PopupWidgets::Frame(Lumo::Object& object, Lumo::Vec2 panelSize) {
    auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
    rect->StretchToParent();
    auto* backdrop = object.AddComponent<Lumo::UI::Image>();
    backdrop->color = {0, 0, 0, 0};
    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("Panel", &object, Scenes::SpriteNames::Panel);
    panel->GetRectTransform()->sizeDelta = panelSize;
    panel->GetObject()->AddComponent<Lumo::ParticleSystem>()->color = {1, 0.85f, 0.3f, 1};
    return panel->GetObject();
}

// Anchored to both top corners, so the width follows the panel: -60 leaves 30 units free on each
// side. The box is 1.6 times the font size tall, so size 40 gives 64 units, and y is negated
// because up is positive here.
Lumo::UI::Text* PopupWidgets::Line(Lumo::Object* panel, const std::string& name, const std::string& text,
                                   float y, int fontSize) {
    Lumo::UI::Text* line = Lumo::UI::Controls::CreateText(name, panel, text, fontSize);
    line->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    line->color = Ink;
    line->raycastTarget = false;
    Lumo::UI::RectTransform* rect = line->GetRectTransform();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {-60, static_cast<float>(fontSize) * 1.6f};
    rect->anchoredPosition = {0, -y};
    return line;
}

Lumo::UI::Text* PopupWidgets::Title(Lumo::Object* panel, const std::string& text, float y, int fontSize) {
    Lumo::UI::Text* title = Line(panel, "Title", text, y, fontSize);
    // The anchors span the panel's width, so this takes TitleInset off each side: a panel 860 wide
    // leaves 660 for the title.
    title->GetRectTransform()->sizeDelta.x = -2 * TitleInset;
    return title;
}

// Both the anchor and the pivot are at the bottom centre, so {190, 60} puts the button's lower
// edge 60 units up and its middle 190 to the right. The size is fixed at 340 by 120; a caller that
// needs another width sets sizeDelta afterwards, as SettingsPopup does.
Lumo::UI::Button* PopupWidgets::ActionButton(Lumo::Object* panel, const std::string& name,
                                             const std::string& label, const char* sprite,
                                             Lumo::Vec2 position, std::function<void()> onClick) {
    Lumo::UI::Button* button = Lumo::UI::Controls::CreateButton(name, panel, label, sprite);
    Lumo::UI::RectTransform* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {340, 120};
    rect->anchoredPosition = position;
    if (Lumo::UI::Text* text = LabelOf(button)) {
        text->fontSize = 40;
        text->color = Scenes::KitWidgets::LabelColour(sprite);
        // Clear of the rounded ends, where a label grown to fill its box would touch them.
        text->GetRectTransform()->StretchToParent(LabelInset, 0, LabelInset, 0);
    }
    button->onClick.AddListener(std::move(onClick));
    return button;
}

Lumo::UI::RectTransform* PopupWidgets::RowFromTop(Lumo::Object* list, float height, float y) {
    Lumo::UI::RectTransform* row = Lumo::UI::Controls::CreateRect("Goal", list);
    row->anchorMin = {0, 1};
    row->anchorMax = {1, 1};
    row->pivot = {0.5f, 1};
    row->sizeDelta = {0, height};
    row->anchoredPosition = {0, -y};
    return row;
}

// The picture hangs on the middle of the row's left edge and keeps its size, while the words
// stretch with the row. To keep them apart, textLeft must be at least pictureLeft + pictureSize: a
// picture of 80 at 20 needs 100 or more.
Lumo::UI::Text* PopupWidgets::PictureAndWords(Lumo::UI::RectTransform* row, const std::string& picture,
                                              const std::string& text, float pictureLeft, float pictureSize,
                                              float textLeft, float textRight, int fontSize, Lumo::Color colour) {
    Lumo::UI::Image* image = Lumo::UI::Controls::CreateImage("Picture", row->GetObject(), picture);
    image->raycastTarget = false;
    Lumo::UI::RectTransform* pictureRect = image->GetRectTransform();
    pictureRect->anchorMin = {0, 0.5f};
    pictureRect->anchorMax = {0, 0.5f};
    pictureRect->pivot = {0, 0.5f};
    pictureRect->anchoredPosition = {pictureLeft, 0};
    pictureRect->sizeDelta = {pictureSize, pictureSize};
    Lumo::UI::Text* words = Lumo::UI::Controls::CreateText("Words", row->GetObject(), text, fontSize);
    words->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    words->color = colour;
    words->raycastTarget = false;
    words->GetRectTransform()->StretchToParent(textLeft, 0, textRight, 0);
    return words;
}

void PopupWidgets::ShowSoundSwitches(Lumo::UI::Button* soundButton, Lumo::UI::Button* musicButton) {
    // Labels are looked up anew on each call, so calling again after a change of language or
    // setting gives fresh words.
    const std::pair<Lumo::UI::Button*, std::string> switches[] = {
        {soundButton, Scenes::KitSettings::SoundEnabled() ? _("Sound: On") : _("Sound: Off")},
        {musicButton, Scenes::KitSettings::MusicEnabled() ? _("Music: On") : _("Music: Off")}};
    for (const auto& [button, label] : switches) {
        if (Lumo::UI::Text* text = LabelOf(button)) {
            text->text = label;
        }
    }
}

void PopupWidgets::KeepInSafeArea(Lumo::Object& popup) {
    Lumo::Object* panel = popup.FindChild("Panel");
    // A second call adds nothing, and a fit already placed on the popup itself counts as well.
    if (!panel || panel->GetComponent<Core::SafeAreaFit>() || popup.GetComponent<Core::SafeAreaFit>()) {
        return;
    }
    // Only a panel placed on its own; one stretched over a layout follows that layout.
    const auto* rect = panel->GetComponent<Lumo::UI::RectTransform>();
    if (!rect || rect->anchorMin != rect->anchorMax) {
        return;
    }
    panel->AddComponent<Core::SafeAreaFit>()->margin = SafeMargin;
}

// A null button gives null, as does one with no "Text" child or no text component on it, so
// callers need to test only the result.
Lumo::UI::Text* PopupWidgets::LabelOf(const Lumo::UI::Button* button) {
    if (!button) {
        return nullptr;
    }
    Lumo::Object* text = button->GetObject()->FindChild("Text");
    return text ? text->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace Fondant::Game::Popups
