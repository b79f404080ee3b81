#include "popups/LevelGoalsPopup.h"

#include <algorithm>
#include <string>

#include "common/Goal.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SpriteNames.h"
#include "ui/GameUi.h"
#include "ui/KeyHint.h"

namespace Fondant::Game::Popups {

void LevelGoalsPopup::Build(Lumo::Object& object) {
    auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
    rect->StretchToParent();
    // The whole screen is the button: any tap closes the popup.
    auto* catcher = object.AddComponent<Lumo::UI::Image>();
    catcher->color = {0, 0, 0, 0};
    auto* popup = object.AddComponent<LevelGoalsPopup>();
    auto* button = object.AddComponent<Lumo::UI::Button>();
    button->onClick.AddListener([popup] { popup->Close(); });

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("Panel", &object, Scenes::SpriteNames::Panel);
    panel->raycastTarget = false;
    panel->GetRectTransform()->sizeDelta = {860, 760};

    Lumo::UI::Text* title = Lumo::UI::Controls::CreateText("Title", panel->GetObject(), _("Level"), 72);
    title->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    title->color = {0.35f, 0.15f, 0.1f, 1};
    title->GetRectTransform()->anchorMin = {0, 1};
    title->GetRectTransform()->anchorMax = {1, 1};
    title->GetRectTransform()->sizeDelta = {0, 120};
    title->GetRectTransform()->anchoredPosition = {0, -90};

    // One row per goal, filled by SetGoals.
    Lumo::UI::RectTransform* goals = Lumo::UI::Controls::CreateRect("Goals", panel->GetObject());
    goals->StretchToParent(50, 140, 50, 200);

    Lumo::UI::Text* hint = Lumo::UI::Controls::CreateText("Hint", panel->GetObject(), _("Tap to start"), 36);
    hint->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    hint->color = {0.5f, 0.35f, 0.3f, 1};
    hint->GetRectTransform()->anchorMin = {0, 0};
    hint->GetRectTransform()->anchorMax = {1, 0};
    hint->GetRectTransform()->sizeDelta = {0, 80};
    hint->GetRectTransform()->anchoredPosition = {0, 70};
    UI::KeyHint::AddTo(hint->GetObject(), _("Tap to start"), _("Press A to start"));
}

void LevelGoalsPopup::SetGoals(int levelNumber, const std::vector<std::unique_ptr<Common::Goal>>& goals) {
    goalTexts.clear();
    for (const auto& goal : goals) {
        goalTexts.push_back(UI::GameUi::Describe(*goal));
    }
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (!panel) {
        return;
    }
    if (Lumo::Object* title = panel->FindChild("Title")) {
        title->GetComponent<Lumo::UI::Text>()->text =
            Lumo::Translation::Format(_("Level {0}"), {std::to_string(levelNumber)});
    }
    Lumo::Object* list = panel->FindChild("Goals");
    if (!list) {
        return;
    }
    for (Lumo::Object* row : list->Children()) {
        Lumo::Object::Destroy(row);
    }
    // Rows share the list's height from the top, none taller than RowHeight.
    const float height = list->GetComponent<Lumo::UI::RectTransform>()->Size().y;
    const float pitch =
        goals.empty() ? RowHeight : std::min(RowHeight, height / static_cast<float>(goals.size()));
    const float scale = pitch / RowHeight;
    const float top = (height - pitch * static_cast<float>(goals.size())) / 2;
    for (size_t i = 0; i < goals.size(); ++i) {
        Lumo::UI::RectTransform* row = Lumo::UI::Controls::CreateRect("Goal", list);
        row->anchorMin = {0, 1};
        row->anchorMax = {1, 1};
        row->pivot = {0.5f, 1};
        row->sizeDelta = {0, RowHeight};
        row->anchoredPosition = {0, -top - pitch * static_cast<float>(i)};
        row->GetObject()->SetLocalScale({scale, scale, 1});
        Lumo::UI::Image* picture =
            Lumo::UI::Controls::CreateImage("Picture", row->GetObject(), UI::GameUi::PictureOf(*goals[i]));
        picture->raycastTarget = false;
        Lumo::UI::RectTransform* pictureRect = picture->GetRectTransform();
        pictureRect->anchorMin = {0, 0.5f};
        pictureRect->anchorMax = {0, 0.5f};
        pictureRect->pivot = {0, 0.5f};
        pictureRect->anchoredPosition = {20, 0};
        pictureRect->sizeDelta = {RowHeight - 16, RowHeight - 16};
        Lumo::UI::Text* words = Lumo::UI::Controls::CreateText("Words", row->GetObject(), goalTexts[i], 44);
        words->alignment = Lumo::UI::TextAnchor::MiddleLeft;
        words->color = {0.3f, 0.2f, 0.15f, 1};
        words->raycastTarget = false;
        // Beside the picture, never under it.
        words->GetRectTransform()->StretchToParent(RowHeight + 30, 0, 10, 0);
    }
}

}  // namespace Fondant::Game::Popups
