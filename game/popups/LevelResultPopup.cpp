/*
 * Holds what the end-of-level screens share: a framed panel with level, score and goal rows, and
 * the way back into play. A derived popup calls BuildFrame from its own Build, which creates empty
 * named lines; the setters later find those lines by name and fill them. ShowRows replaces the row
 * list on each call, so a derived screen can put other rows in place of the goals.
 */
#include "popups/LevelResultPopup.h"

#include "common/NumberText.h"
#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/Translation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::Popups {

namespace {

const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};
constexpr float PanelWidth = 860;
// Clear of the panel's rim.
constexpr float RowsInset = 60;
constexpr float PictureGap = 16;
constexpr int RowTextSize = 38;

// Gives null when the panel or the named child is missing, so callers test the result before using
// it.
Lumo::UI::Text* TextNamed(Lumo::Object* popup, const char* name) {
    Lumo::Object* panel = popup->FindChild("Panel");
    Lumo::Object* child = panel ? panel->FindChild(name) : nullptr;
    return child ? child->GetComponent<Lumo::UI::Text>() : nullptr;
}

}  // namespace

Lumo::Object* LevelResultPopup::BuildFrame(Lumo::Object& object, const std::string& title) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {PanelWidth, 1100});
    PopupWidgets::Title(panel, title, 60, 72);
    PopupWidgets::Line(panel, "Level", "", 170, 48);
    PopupWidgets::Line(panel, "Score", "", 460, 56);
    // A heading over the goal rows where a screen has one ("Still to do:").
    PopupWidgets::Line(panel, "Goals", "", RowsTop, 36);
    return panel;
}

Lumo::UI::Text* LevelResultPopup::ScoreLine() const {
    return TextNamed(GetObject(), "Score");
}

Lumo::UI::Text* LevelResultPopup::GoalsLine() const {
    return TextNamed(GetObject(), "Goals");
}

void LevelResultPopup::SetLevel(int levelNumber) {
    // The number is stored whether or not there is a line to show it on, so Level() doesn't depend
    // on the panel.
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

void LevelResultPopup::SetGoals(const std::vector<GoalRow>& rows) {
    goalLines = ShowRows(rows, RowsTop, RowsHeight, Ink);
}

std::vector<std::string> LevelResultPopup::ShowRows(const std::vector<GoalRow>& rows, float top, float height,
                                                    Lumo::Color colour) {
    std::vector<std::string> texts;
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (!panel) {
        return texts;
    }
    // Rows shown before (all the goals, before the loss names the missing ones) make way.
    if (Lumo::Object* old = panel->FindChild("GoalRows")) {
        // Renamed and hidden at once, so that a lookup of "GoalRows" finds the new list and the
        // old rows don't show, even if destruction is not immediate.
        old->SetName("GoalRows (replaced)");
        old->SetActive(false);
        Lumo::Object::Destroy(old);
    }
    Lumo::UI::RectTransform* list = Lumo::UI::Controls::CreateRect("GoalRows", panel);
    list->anchorMin = {0, 1};
    list->anchorMax = {1, 1};
    list->pivot = {0.5f, 1};
    // Inset on both sides: 860 - 120 = 740 wide.
    list->sizeDelta = {-2 * RowsInset, height};
    list->anchoredPosition = {0, -top};
    // In a height of 230, three rows keep the pitch of 66 and start 16 down; four are squeezed to
    // 57.5 each and start at 0. Picture and row shrink with the pitch, while the text size stays
    // the same.
    const float pitch =
        rows.empty() ? RowPitch : std::min(RowPitch, height / static_cast<float>(rows.size()));
    const float first = (height - pitch * static_cast<float>(rows.size())) / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        texts.push_back(rows[i].text);
        Lumo::UI::RectTransform* row =
            PopupWidgets::RowFromTop(list->GetObject(), pitch, first + pitch * static_cast<float>(i));
        // Beside the picture, never under it, as the level's start lists its goals.
        PopupWidgets::PictureAndWords(row, rows[i].picture, rows[i].text, 0, pitch - 10, pitch + PictureGap, 0,
                                      RowTextSize, colour);
    }
    return texts;
}

void LevelResultPopup::Replay() {
    // The scene is copied out before Close, so nothing of the popup is read after it has begun to
    // go away. Without a scene, this only closes.
    Scenes::GameScene* owner = scene;
    Close();
    if (owner) {
        owner->RestartGame();
    }
}

}  // namespace Fondant::Game::Popups
