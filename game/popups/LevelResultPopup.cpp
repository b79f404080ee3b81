#include "popups/LevelResultPopup.h"

#include "common/NumberText.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::Popups {

namespace {

Lumo::UI::Text* TextNamed(Lumo::Object* popup, const char* name) {
    Lumo::Object* panel = popup->FindChild("Panel");
    Lumo::Object* child = panel ? panel->FindChild(name) : nullptr;
    return child ? child->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace

Lumo::Object* LevelResultPopup::BuildFrame(Lumo::Object& object, const std::string& title) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 1100});
    PopupWidgets::Title(panel, title, 60, 72);
    PopupWidgets::Line(panel, "Level", "", 170, 48);
    PopupWidgets::Line(panel, "Score", "", 460, 56);
    Lumo::UI::Text* goals = PopupWidgets::Line(panel, "Goals", "", 560, 36);
    goals->GetRectTransform()->sizeDelta = {-60, 260};
    return panel;
}

Lumo::UI::Text* LevelResultPopup::ScoreLine() const {
    return TextNamed(GetObject(), "Score");
}

Lumo::UI::Text* LevelResultPopup::GoalsLine() const {
    return TextNamed(GetObject(), "Goals");
}

void LevelResultPopup::SetLevel(int levelNumber) {
    level = levelNumber;
    if (Lumo::UI::Text* text = TextNamed(GetObject(), "Level")) {
        text->text = Lumo::Translation::Format(_("Level {0}"), {std::to_string(levelNumber)});
    }
}

void LevelResultPopup::SetScore(int value) {
    score = value;
    if (Lumo::UI::Text* text = TextNamed(GetObject(), "Score")) {
        text->text = Lumo::Translation::Format(_("Score {0}"), {Common::NumberText::Grouped(value)});
    }
}

void LevelResultPopup::SetGoals(Lumo::Object* goalGroup) {
    goalLines.clear();
    if (goalGroup) {
        for (const Lumo::UI::Text* text : goalGroup->GetComponentsInChildren<Lumo::UI::Text>()) {
            if (!text->text.empty()) {
                goalLines.push_back(text->text);
            }
        }
    }
    std::string lines;
    for (const std::string& line : goalLines) {
        lines += (lines.empty() ? "" : "\n") + line;
    }
    if (Lumo::UI::Text* text = TextNamed(GetObject(), "Goals")) {
        text->text = lines;
    }
}

void LevelResultPopup::Replay() {
    Scenes::GameScene* owner = scene;
    Close();
    if (owner) {
        owner->RestartGame();
    }
}

}  // namespace Fondant::Game::Popups
