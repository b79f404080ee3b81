/*
 * Runs the win screen: the earned stars fill one by one while the score counts up, above buttons
 * to replay or go on. Build makes three empty stars and the buttons; Start hides Next when there
 * is no further level, lays out the buttons and begins Celebrate. The field stars is how many were
 * earned and starsShown how many have been filled so far, and SetStars and ShowAll compare the
 * two. ShowAll brings stars and score to their final state, and Celebrate ends by calling it.
 */
#include "popups/WinPopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "core/Motion.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/SpriteNames.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Popups {

void WinPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = BuildFrame(object, _("Level complete!"));
    auto* popup = object.AddComponent<WinPopup>();
    // Three slots 150 wide at x -180, 0 and 180, the middle one 20 units higher. SlotPosition
    // repeats these numbers, so change both together.
    for (int i = 0; i < 3; ++i) {
        Lumo::UI::Image* star = Lumo::UI::Controls::CreateImage("Star" + std::to_string(i + 1), panel,
                                                                Scenes::SpriteNames::StarEmpty);
        star->raycastTarget = false;
        Lumo::UI::RectTransform* rect = star->GetRectTransform();
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {150, 150};
        rect->anchoredPosition = {static_cast<float>(i - 1) * 180, i == 1 ? -250.0f : -270.0f};
    }
    PopupWidgets::ActionButton(panel, "Replay", _("Replay"), Scenes::SpriteNames::ButtonBlue, {-190, 60},
                               [popup] { popup->Replay(); });
    PopupWidgets::ActionButton(panel, "Next", _("Next level"), Scenes::SpriteNames::ButtonGreen, {190, 60},
                               [popup] { popup->NextLevel(); });
}

namespace {

// The index counts from 0 but the names from 1: index 0 is "Star1". The result is null when the
// panel or the star is missing.
Lumo::Object* StarSlot(Lumo::Object* popup, int index) {
    Lumo::Object* panel = popup->FindChild("Panel");
    return panel ? panel->FindChild("Star" + std::to_string(index + 1)) : nullptr;
}

// Where a star's slot sits in the row (anchored to the panel's top centre).
Lumo::Vec2 SlotPosition(int index) {
    return {static_cast<float>(index - 1) * 180, index == 1 ? -250.0f : -270.0f};
}

}  // namespace

void WinPopup::Start() {
    if (Lumo::Object* panel = GetObject()->FindChild("Panel")) {
        if (Lumo::Object* next = panel->FindChild("Next")) {
            next->SetActive(HasNextLevel());
        }
    }
    // Comes after Next is switched on or off, since SpreadButtons leaves inactive buttons out.
    SpreadButtons();
    StartRoutine(Celebrate());
}

void WinPopup::SpreadButtons() {
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (panel == nullptr) {
        return;
    }
    const auto rectOf = [panel](const char* name) -> Lumo::UI::RectTransform* {
        Lumo::Object* button = panel->FindChild(name);
        return button != nullptr && button->ActiveSelf() ? button->GetComponent<Lumo::UI::RectTransform>() : nullptr;
    };
    // The next level is what a winner wants most: a wide button of its own, its words on one
    // line, over the map and the replay side by side.
    std::vector<Lumo::UI::RectTransform*> row;
    for (const char* name : {"Map", "Replay"}) {
        if (Lumo::UI::RectTransform* rect = rectOf(name)) {
            row.push_back(rect);
        }
    }
    // Centres the row about 0: two buttons sit at -0.5 and 0.5 times ButtonSpacing, a single one
    // at 0.
    const float middle = (static_cast<float>(row.size()) - 1) / 2;
    for (size_t i = 0; i < row.size(); ++i) {
        row[i]->anchoredPosition = {(static_cast<float>(i) - middle) * ButtonSpacing, ButtonRowY};
        row[i]->sizeDelta = {ButtonWidth, row[i]->sizeDelta.y};
    }
    if (Lumo::UI::RectTransform* next = rectOf("Next")) {
        next->anchoredPosition = {0, NextRowY};
        next->sizeDelta = {NextWidth, next->sizeDelta.y};
    }
}

Lumo::Routine WinPopup::Celebrate() {
    const int target = Score();
    // Tied to the popup's object, so ShowAll can stop the count with CancelFor(GetObject()) before
    // it writes the final score.
    Lumo::Tween::Value(
        0, static_cast<float>(target), CountSeconds, [this](float value) { ShowCount(value); },
        Lumo::Ease::OutQuad, GetObject())
        .OnComplete([this, target] { ShowCount(static_cast<float>(target)); });
    co_await Lumo::WaitForSeconds{FirstStarDelay};
    // The bound is read again on each round, so a SetStars call during the sequence still counts.
    // With reduced motion the stars appear in place, at the same pace.
    for (int i = 0; i < stars; ++i) {
        FillStar(i, !Core::Motion::Reduced());
        co_await Lumo::WaitForSeconds{StarSeconds};
    }
    ShowAll();
}

void WinPopup::ShowCount(float value) {
    if (Lumo::UI::Text* text = ScoreLine()) {
        // Adding 0.5 before the cast rounds values from 0 up to the nearest whole: 41.6 becomes 42
        // and 41.4 becomes 41.
        text->text = Lumo::Translation::Format(
            _("Score {0}"), {Common::NumberText::Grouped(static_cast<int64_t>(value + 0.5f))});
    }
}

void WinPopup::FillStar(int index, bool fly) {
    Lumo::Object* star = StarSlot(GetObject(), index);
    if (star == nullptr) {
        return;
    }
    // The maximum keeps the count from falling if a lower star is filled again.
    starsShown = std::max(starsShown, index + 1);
    star->GetComponent<Lumo::UI::Image>()->sprite = Scenes::SpriteNames::Star;
    Lumo::Audio::PlaySound("Star" + std::to_string(index + 1));
    auto* rect = star->GetComponent<Lumo::UI::RectTransform>();
    const Lumo::Vec2 slot = SlotPosition(index);
    // The resting place and scale are set first, so a star that does not fly is finished here.
    rect->anchoredPosition = slot;
    star->SetLocalScale(Lumo::Vec3::One());
    if (!fly) {
        return;
    }
    // From the header's star of the same threshold into its slot, landing with a bounce.
    Lumo::Vec2 from = slot;
    const UI::GameUi* hud = scene ? scene->gameUi : nullptr;
    const Lumo::UI::RectTransform* panel = rect->ParentRect();
    // Without a header star to start from, the start stays at the slot and the star grows in
    // place.
    if (hud && panel && static_cast<size_t>(index) < hud->starImages.size() && hud->starImages[index]) {
        const Lumo::Rect source = hud->starImages[index]->GetRectTransform()->ScreenRect();
        const Lumo::Vec2 local = panel->ScreenToLocal(source.Center());
        const Lumo::Rect area = panel->GetRect();
        // Turns a point local to the panel into an anchored position: x from the panel's centre, y
        // from its top edge, plus half the star's height because the pivot is on the star's top
        // edge. With a panel from -430 to 430 and its top at 450, a header star at {200, 700}
        // gives {200, 325}.
        from = {local.x - (area.x + area.width / 2), local.y - area.YMax() + rect->sizeDelta.y / 2};
    }
    rect->anchoredPosition = from;
    star->SetLocalScale({0.35f, 0.35f, 1});
    // The flight takes nine tenths of StarSeconds, so it is due to end before Celebrate fills the
    // next star. It is tied to the star, which lets ShowAll cancel it.
    Lumo::Tween::Value(
        0, 1, StarSeconds * 0.9f,
        [rect, star, from, slot](float k) {
            rect->anchoredPosition = from + (slot - from) * k;
            const float grow = 0.35f + 0.95f * k - 0.3f * k * k * k;  // 0.35 to 1, past 1 on the way
            star->SetLocalScale({grow, grow, 1});
        },
        Lumo::Ease::OutQuad, star)
        .OnComplete([rect, star, slot] {
            rect->anchoredPosition = slot;
            star->SetLocalScale(Lumo::Vec3::One());
        });
}

// Once Celebrate has filled the stars, the first loop finds nothing to do; called earlier, it
// fills the rest without a flight. A star may be halfway, so its tween is cancelled before its
// place and scale are set, or the tween would move it again.
void WinPopup::ShowAll() {
    for (int i = starsShown; i < stars; ++i) {
        FillStar(i, false);
    }
    for (int i = 0; i < 3; ++i) {
        if (Lumo::Object* star = StarSlot(GetObject(), i)) {
            Lumo::Tween::CancelFor(star);
            star->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = SlotPosition(i);
            star->SetLocalScale(Lumo::Vec3::One());
        }
    }
    Lumo::Tween::CancelFor(GetObject());
    ShowCount(static_cast<float>(Score()));
    celebrated = true;
}

void WinPopup::SetStars(int value) {
    // Held to the three slots: 5 becomes 3 and -1 becomes 0.
    stars = value < 0 ? 0 : value > 3 ? 3 : value;
    // The sequence fills them; one already shown stays.
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    for (int i = 0; panel && i < 3; ++i) {
        if (Lumo::Object* star = panel->FindChild("Star" + std::to_string(i + 1))) {
            // With 2 stars earned and 1 shown, the first is full and the second stays empty until
            // its turn.
            star->GetComponent<Lumo::UI::Image>()->sprite =
                i < std::min(stars, starsShown) ? Scenes::SpriteNames::Star : Scenes::SpriteNames::StarEmpty;
        }
    }
}

// Level 12 has a next one if the resource "Levels/13" exists; a level of 0 or less has none.
bool WinPopup::HasNextLevel() const {
    return Level() > 0 && Lumo::Resources::Exists("Levels/" + std::to_string(Level() + 1));
}

void WinPopup::NextLevel() {
    if (!HasNextLevel()) {
        return;
    }
    if (Common::PuzzleMatchManager::instance) {
        // Set before Replay is called. Without a manager the selection is left alone and Replay
        // still runs.
        Common::PuzzleMatchManager::instance->lastSelectedLevel = Level() + 1;
    }
    Replay();
}

}  // namespace Fondant::Game::Popups
