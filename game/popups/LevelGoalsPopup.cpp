/*
 * Shows a level's goals, and whatever is new in it, on a panel laid over a screen-wide button that
 * closes the popup. Build makes the fixed parts, and SetGoals, ShowNews and PlaceTitleAndHint find
 * them again by object name ("Panel", "Title", "Goals", "Hint"), so a name changed in one place
 * must change in the others. SetGoals writes the title, has ShowNews resize the panel for the
 * news, then fills the goal rows. The texts shown are also kept in goalTexts and newsTexts, in the
 * order of the goals and news passed in.
 */
#include "popups/LevelGoalsPopup.h"

#include <algorithm>
#include <string>

#include "common/Goal.h"
#include "common/LevelNews.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/SpriteNames.h"
#include "ui/GameUi.h"
#include "ui/KeyHint.h"

namespace Fondant::Game::Popups {

// The popup component is added before the button because the click handler captures its pointer.
// Texts made here stand until SetGoals fills in the level.
void LevelGoalsPopup::Build(Lumo::Object& object) {
    auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
    rect->StretchToParent();
    // The whole screen is the button: any tap closes the popup.
    auto* catcher = object.AddComponent<Lumo::UI::Image>();
    // Zero alpha: the image is there to catch taps, not to be seen.
    catcher->color = {0, 0, 0, 0};
    auto* popup = object.AddComponent<LevelGoalsPopup>();
    auto* button = object.AddComponent<Lumo::UI::Button>();
    button->onClick.AddListener([popup] { popup->Close(); });

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("Panel", &object, Scenes::SpriteNames::Panel);
    // The panel stays out of hit testing, so a tap on it reaches the screen-wide image behind it.
    panel->raycastTarget = false;
    panel->GetRectTransform()->sizeDelta = {PanelWidth, PanelHeight};

    Lumo::UI::Text* title = Lumo::UI::Controls::CreateText("Title", panel->GetObject(), _("Level"), 72);
    title->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    title->color = {0.35f, 0.15f, 0.1f, 1};
    // Anchored to both ends of the panel's top edge, the title takes its width from the panel: 860
    // - 200 = 660, or 760 on the wider news panel.
    title->GetRectTransform()->anchorMin = {0, 1};
    title->GetRectTransform()->anchorMax = {1, 1};
    // Clear of the panel's rounded corners, however wide the text size makes it.
    title->GetRectTransform()->sizeDelta = {-200, 110};
    // y grows upwards, so a distance down from the top edge is negative.
    title->GetRectTransform()->anchoredPosition = {0, -TitleY};

    // One row per goal, filled by SetGoals.
    Lumo::UI::RectTransform* goals = Lumo::UI::Controls::CreateRect("Goals", panel->GetObject());
    // The insets are left, bottom, right, top. The list is therefore 760 - 140 - 200 = 420 high on
    // the plain panel.
    goals->StretchToParent(50, 140, 50, 200);

    Lumo::UI::Text* hint = Lumo::UI::Controls::CreateText("Hint", panel->GetObject(), _("Tap to start"), 36);
    hint->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    hint->color = {0.5f, 0.35f, 0.3f, 1};
    hint->GetRectTransform()->anchorMin = {0, 0};
    hint->GetRectTransform()->anchorMax = {1, 0};
    hint->GetRectTransform()->sizeDelta = {0, 80};
    hint->GetRectTransform()->anchoredPosition = {0, HintY};
    UI::KeyHint::AddTo(hint->GetObject(), _("Tap to start"), _("Press A to start"));
}

// May be called again: texts and rows are rebuilt, not added to. The goals are dereferenced
// unchecked, so none may be null. goalTexts is filled before the panel is looked up, so
// GoalTexts() answers even when there is no panel to draw on.
void LevelGoalsPopup::SetGoals(int levelNumber, const std::vector<std::unique_ptr<Common::Goal>>& goals,
                               const std::vector<Common::Novelty>& news) {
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
    ShowNews(panel, news);
    Lumo::Object* list = panel->FindChild("Goals");
    if (!list) {
        return;
    }
    // Rows from an earlier call go first, or the new ones would be drawn over them.
    for (Lumo::Object* row : list->Children()) {
        Lumo::Object::Destroy(row);
    }
    // Rows share the list's height from the top, none taller than RowHeight.
    const float height = list->GetComponent<Lumo::UI::RectTransform>()->Size().y;
    // With a list 420 high, three goals could have 140 each and are held to 110, while five get 84
    // each. The empty case is taken apart to avoid dividing by zero.
    const float pitch =
        goals.empty() ? RowHeight : std::min(RowHeight, height / static_cast<float>(goals.size()));
    // Rows are laid out at full RowHeight and then scaled, so picture and words shrink together: a
    // pitch of 84 gives a scale of about 0.76.
    const float scale = pitch / RowHeight;
    // Centres the block of rows in the list: three rows of 110 leave 420 - 330 = 90, so the first
    // starts 45 down. Rows squeezed to fit leave nothing over, and top is 0.
    const float top = (height - pitch * static_cast<float>(goals.size())) / 2;
    for (size_t i = 0; i < goals.size(); ++i) {
        Lumo::UI::RectTransform* row = PopupWidgets::RowFromTop(list, RowHeight, top + pitch * static_cast<float>(i));
        row->GetObject()->SetLocalScale({scale, scale, 1});
        // goalTexts[i] belongs to goals[i] because the first loop pushed exactly one text per
        // goal.
        PopupWidgets::PictureAndWords(row, UI::GameUi::PictureOf(*goals[i]), goalTexts[i], 20, RowHeight - 16,
                                      RowHeight + 30, 10, 44, {0.3f, 0.2f, 0.15f, 1});
    }
}

// The panel's picture stretches, and its rim with it (12 of its 300 units): on a panel grown by
// `growth`, the title and the hint move in by as much as the rim grew, so they keep off it.
void LevelGoalsPopup::PlaceTitleAndHint(Lumo::Object* panel, float growth) {
    // The multiplication comes first and in float; 12 / 300 on its own would be integer division
    // and give 0. One news row grows the panel by 184 + 20 = 204, which makes rimGrowth 8.16.
    const float rimGrowth = growth * 12 / 300;
    if (Lumo::Object* title = panel->FindChild("Title")) {
        // Worked out from the constant, not from the present position, so repeated calls don't
        // make the title drift.
        title->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = {0, -TitleY - rimGrowth};
    }
    if (Lumo::Object* hint = panel->FindChild("Hint")) {
        hint->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = {0, HintY + rimGrowth};
    }
}

// The news go under the goals, one row each; the panel grows by their rows so the goals keep
// their room.
void LevelGoalsPopup::ShowNews(Lumo::Object* panel, const std::vector<Common::Novelty>& news) {
    // The texts are gathered ahead of the early return, so NewsTexts() matches the latest call
    // even when the news is empty.
    newsTexts.clear();
    for (Common::Novelty novelty : news) {
        newsTexts.push_back(Describe(novelty));
    }
    // The old list is removed before the empty check, so news from an earlier call doesn't outlive
    // a call without any.
    if (Lumo::Object* old = panel->FindChild("News")) {
        Lumo::Object::Destroy(old);
    }
    if (news.empty()) {
        PlaceTitleAndHint(panel, 0);
        return;
    }
    const float height = NewsRowHeight * static_cast<float>(news.size());
    auto* panelRect = panel->GetComponent<Lumo::UI::RectTransform>();
    // Built from PanelHeight and not from the current size, so a second call doesn't add to the
    // first. One news row gives 760 + 184 + 20 = 964.
    panelRect->sizeDelta = {NewsPanelWidth, PanelHeight + height + 20};
    PlaceTitleAndHint(panel, height + 20);
    if (Lumo::Object* goals = panel->FindChild("Goals")) {
        // The bottom inset rises by exactly what the panel gained, so the goal list keeps its
        // height: for one row, 964 - 344 - 200 = 420. Change this sum and the panel's height
        // together.
        goals->GetComponent<Lumo::UI::RectTransform>()->StretchToParent(50, 140 + height + 20, 50, 200);
    }
    Lumo::UI::RectTransform* list = Lumo::UI::Controls::CreateRect("News", panel);
    list->anchorMin = {0, 0};
    list->anchorMax = {1, 0};
    // With the pivot on its bottom edge, the list grows upwards from 150 above the panel's bottom.
    // Its top is at 150 + height and the goals end at 160 + height, which keeps 10 units between
    // them.
    list->pivot = {0.5f, 0};
    list->sizeDelta = {-100, height};
    list->anchoredPosition = {0, 150};
    for (size_t i = 0; i < news.size(); ++i) {
        // A soft card behind each row sets the news apart from the goals above.
        Lumo::UI::Image* row = Lumo::UI::Controls::CreateImage("New", list->GetObject(), Scenes::SpriteNames::White);
        row->raycastTarget = false;
        row->color = {1, 0.93f, 0.82f, 0.9f};
        Lumo::UI::RectTransform* rowRect = row->GetRectTransform();
        rowRect->anchorMin = {0, 1};
        rowRect->anchorMax = {1, 1};
        rowRect->pivot = {0.5f, 1};
        // Eight less than the row pitch, which leaves a gap of 8 between one card and the next.
        rowRect->sizeDelta = {0, NewsRowHeight - 8};
        // Cards hang from the list's top edge and step down by a full pitch: 0, -184, -368.
        rowRect->anchoredPosition = {0, -NewsRowHeight * static_cast<float>(i)};
        Lumo::UI::Image* picture = Lumo::UI::Controls::CreateImage("Picture", row->GetObject(), PictureOf(news[i]));
        picture->raycastTarget = false;
        Lumo::UI::RectTransform* pictureRect = picture->GetRectTransform();
        pictureRect->anchorMin = {0, 0.5f};
        pictureRect->anchorMax = {0, 0.5f};
        pictureRect->pivot = {0, 0.5f};
        pictureRect->anchoredPosition = {14, 0};
        // The picture runs from 14 to 102 across the card, and the words start at 116, so there
        // are 14 units on either side of it. Changing its size or offset means changing the words'
        // left inset too.
        pictureRect->sizeDelta = {88, 88};
        Lumo::UI::Text* words = Lumo::UI::Controls::CreateText("Words", row->GetObject(), newsTexts[i], 40);
        words->alignment = Lumo::UI::TextAnchor::MiddleLeft;
        words->color = {0.45f, 0.15f, 0.1f, 1};
        words->raycastTarget = false;
        words->GetRectTransform()->StretchToParent(116, 4, 12, 4);
    }
}

// Each case passes a whole sentence as a literal, which is what gettext-style tools can extract
// for translation; a text pieced together at run time would be missed. A new Novelty needs a case
// here and one in PictureOf.
std::string LevelGoalsPopup::Describe(Common::Novelty novelty) {
    using Common::Novelty;
    switch (novelty) {
        case Novelty::Striped:
            return _("New: a striped candy clears its whole row or column");
        case Novelty::Wrapped:
            return _("New: a wrapped candy clears the candies around it");
        case Novelty::ColorBomb:
            return _("New: swap the color bomb with a candy to clear that color");
        case Novelty::Marshmallow:
            return _("New: marshmallow breaks when you match a candy next to it");
        case Novelty::Chocolate:
            return _("New: chocolate spreads each turn unless you clear some");
        case Novelty::Unbreakable:
            return _("New: unbreakable blocks never go, so play around them");
        case Novelty::Honey:
            return _("New: honey lies under candies and goes when they explode");
        case Novelty::Ice:
            return _("New: a candy on ice cannot move until a match breaks the ice");
        case Novelty::Syrup1:
            return _("New: syrup lies under candies and goes when they explode");
        case Novelty::Syrup2:
            return _("New: double syrup needs two explosions to clear");
        case Novelty::Cherry:
            return _("New: bring the cherries down to the bottom of the board");
        case Novelty::Watermelon:
            return _("New: bring the watermelons down to the bottom of the board");
        case Novelty::Clock:
            return _("New: this level runs against the clock, not moves");
        case Novelty::ScoreGoal:
            return _("New goal: reach the score before the level ends");
        case Novelty::CandyGoal:
            return _("New goal: collect candies of one color");
        case Novelty::ElementGoal:
            return _("New goal: clear what lies under the candies");
        case Novelty::BlockGoal:
            return _("New goal: break the blocks");
        case Novelty::FruitGoal:
            return _("New goal: bring the fruit down to the bottom");
        case Novelty::NoChocolateGoal:
            return _("New goal: leave no chocolate on the board");
    }
    // Reached for a value with no case. ShowNews would still draw its card, with no words on it.
    // Having no default label lets compilers warn about an enumerator left out.
    return {};
}

// Goal novelties have no pictures of their own: most borrow that of a thing they are about, so
// BlockGoal shares the marshmallow, ElementGoal the honey and FruitGoal the cherry.
const char* LevelGoalsPopup::PictureOf(Common::Novelty novelty) {
    using Common::Novelty;
    namespace Names = Scenes::SpriteNames;
    switch (novelty) {
        case Novelty::Striped:
            return Names::HorizontalStriped[4];
        case Novelty::Wrapped:
            return Names::Wrapped[1];
        case Novelty::ColorBomb:
            return Names::ColorBomb;
        case Novelty::Marshmallow:
        case Novelty::BlockGoal:
            return Names::Marshmallow;
        case Novelty::Chocolate:
        case Novelty::NoChocolateGoal:
            return Names::Chocolate;
        case Novelty::Unbreakable:
            return Names::Unbreakable;
        case Novelty::Honey:
        case Novelty::ElementGoal:
            return Names::Honey;
        case Novelty::Ice:
            return Names::Ice;
        case Novelty::Syrup1:
            return Names::Syrup1;
        case Novelty::Syrup2:
            return Names::Syrup2;
        case Novelty::Cherry:
        case Novelty::FruitGoal:
            return Names::Cherry;
        case Novelty::Watermelon:
            return Names::Watermelon;
        case Novelty::Clock:
            return Names::Clock;
        case Novelty::ScoreGoal:
            return Names::Star;
        case Novelty::CandyGoal:
            return Names::Candies[0];
    }
    // The plain sprite that also backs the news cards stands in for a value with no case, so the
    // caller gets a usable name and not null.
    return Names::White;
}

}  // namespace Fondant::Game::Popups
