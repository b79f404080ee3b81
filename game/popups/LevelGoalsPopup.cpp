#include "popups/LevelGoalsPopup.h"

#include "common/Goal.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SpriteNames.h"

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

    Lumo::UI::Text* title = Lumo::UI::Controls::CreateText("Title", panel->GetObject(), "Level", 72);
    title->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    title->color = {0.35f, 0.15f, 0.1f, 1};
    title->GetRectTransform()->anchorMin = {0, 1};
    title->GetRectTransform()->anchorMax = {1, 1};
    title->GetRectTransform()->sizeDelta = {0, 120};
    title->GetRectTransform()->anchoredPosition = {0, -90};

    Lumo::UI::Text* goals = Lumo::UI::Controls::CreateText("Goals", panel->GetObject(), "", 44);
    goals->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    goals->color = {0.3f, 0.2f, 0.15f, 1};
    goals->GetRectTransform()->StretchToParent(50, 140, 50, 170);

    Lumo::UI::Text* hint = Lumo::UI::Controls::CreateText("Hint", panel->GetObject(), "Tap to start", 36);
    hint->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    hint->color = {0.5f, 0.35f, 0.3f, 1};
    hint->GetRectTransform()->anchorMin = {0, 0};
    hint->GetRectTransform()->anchorMax = {1, 0};
    hint->GetRectTransform()->sizeDelta = {0, 80};
    hint->GetRectTransform()->anchoredPosition = {0, 70};
}

void LevelGoalsPopup::SetGoals(int levelNumber, const std::vector<std::unique_ptr<Common::Goal>>& goals) {
    goalTexts.clear();
    std::string lines;
    for (const auto& goal : goals) {
        goalTexts.push_back(goal->ToString());
        lines += (lines.empty() ? "" : "\n") + goalTexts.back();
    }
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (!panel) {
        return;
    }
    if (Lumo::Object* title = panel->FindChild("Title")) {
        title->GetComponent<Lumo::UI::Text>()->text = "Level " + std::to_string(levelNumber);
    }
    if (Lumo::Object* list = panel->FindChild("Goals")) {
        list->GetComponent<Lumo::UI::Text>()->text = lines;
    }
}

}  // namespace Fondant::Game::Popups
