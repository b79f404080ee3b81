#include "ui/GameUi.h"

#include <algorithm>
#include <string>

#include "common/GameState.h"
#include "common/Goal.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::UI {

namespace {

constexpr int MovesFontSize = 110;
// A clock text ("01:14") is wider than a move count, so it is drawn smaller to fit its box.
constexpr int TimeFontSize = 80;
constexpr float GoalRowHeight = 56;
constexpr float BarWidth = 640;

Lumo::UI::Text* MakeText(const char* name, Lumo::Object* parent, int size, Lumo::UI::TextAnchor anchor,
                         Lumo::Color color) {
    Lumo::UI::Text* text = Lumo::UI::Controls::CreateText(name, parent, "", size);
    text->alignment = anchor;
    text->color = color;
    text->horizontalOverflow = Lumo::UI::HorizontalWrapMode::Overflow;
    return text;
}

void Place(Lumo::UI::RectTransform* rect, Lumo::Vec2 anchor, Lumo::Vec2 position, Lumo::Vec2 size) {
    rect->anchorMin = anchor;
    rect->anchorMax = anchor;
    rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

}  // namespace

GameUi* GameUi::Build(Lumo::Object* canvas) {
    Lumo::UI::RectTransform* hud = Lumo::UI::Controls::CreateRect("Hud", canvas);
    hud->anchorMin = {0, 1};
    hud->anchorMax = {1, 1};
    hud->pivot = {0.5f, 1};
    hud->sizeDelta = {0, 380};
    Lumo::Object* root = hud->GetObject();
    GameUi* ui = root->AddComponent<GameUi>();

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("HudPanel", root, Scenes::SpriteNames::Panel);
    panel->raycastTarget = false;
    panel->GetRectTransform()->StretchToParent(20, 10, 20, 20);

    const Lumo::Color dark{0.35f, 0.15f, 0.1f, 1};
    ui->limitTitleText = MakeText("LimitTitle", root, 40, Lumo::UI::TextAnchor::MiddleCenter, dark);
    Place(ui->limitTitleText->GetRectTransform(), {0, 1}, {50, -40}, {260, 60});
    ui->limitText = MakeText("Limit", root, MovesFontSize, Lumo::UI::TextAnchor::MiddleCenter, dark);
    Place(ui->limitText->GetRectTransform(), {0, 1}, {50, -100}, {260, 140});

    Lumo::UI::Text* scoreTitle = MakeText("ScoreTitle", root, 40, Lumo::UI::TextAnchor::MiddleCenter, dark);
    scoreTitle->text = "Score";
    Place(scoreTitle->GetRectTransform(), {0.5f, 1}, {0, -40}, {300, 60});
    ui->scoreText = MakeText("Score", root, 64, Lumo::UI::TextAnchor::MiddleCenter, dark);
    Place(ui->scoreText->GetRectTransform(), {0.5f, 1}, {0, -100}, {300, 90});

    ui->progressBarBack = Lumo::UI::Controls::CreateImage("ProgressBar", root, Scenes::SpriteNames::White,
                                                          {0.55f, 0.35f, 0.3f, 1})
                              ->GetRectTransform();
    ui->progressBarBack->GetObject()->GetComponent<Lumo::UI::Image>()->raycastTarget = false;
    Place(ui->progressBarBack, {0.5f, 1}, {0, -230}, {BarWidth, 36});
    ui->progressBarFill = Lumo::UI::Controls::CreateImage("Fill", ui->progressBarBack->GetObject(),
                                                          Scenes::SpriteNames::White, {1.0f, 0.8f, 0.25f, 1});
    ui->progressBarFill->raycastTarget = false;
    Place(ui->progressBarFill->GetRectTransform(), {0, 0.5f}, {0, 0}, {0, 36});
    for (int i = 0; i < 3; ++i) {
        Lumo::UI::Image* star =
            Lumo::UI::Controls::CreateImage(("Star" + std::to_string(i + 1)).c_str(),
                                            ui->progressBarBack->GetObject(), Scenes::SpriteNames::StarEmpty);
        star->raycastTarget = false;
        Place(star->GetRectTransform(), {0, 0.5f}, {BarWidth - 36, 0}, {64, 64});
        ui->starImages.push_back(star);
    }

    Lumo::UI::RectTransform* goals = Lumo::UI::Controls::CreateRect("Goals", root);
    Place(goals, {1, 1}, {-40, -40}, {360, 300});
    ui->goalGroup = goals->GetObject();
    return ui;
}

void GameUi::SetLimitType(Common::LimitType type) {
    if (limitTitleText) {
        limitTitleText->text = type == Common::LimitType::Moves ? "Moves" : "Time";
    }
    if (limitText) {
        limitText->fontSize = type == Common::LimitType::Moves ? MovesFontSize : TimeFontSize;
    }
}

void GameUi::SetLimit(int limit) {
    SetLimit(std::to_string(limit));
}

void GameUi::SetLimit(const std::string& text) {
    if (limitText) {
        limitText->text = text;
    }
}

void GameUi::SetScore(int score) {
    shownScore = score;
    if (scoreText) {
        scoreText->text = std::to_string(score);
    }
}

void GameUi::InitializeProgressBar(int score1, int score2, int score3) {
    thresholds[0] = score1;
    thresholds[1] = score2;
    thresholds[2] = score3;
    const int top = std::max(score3, 1);
    for (size_t i = 0; i < starImages.size() && i < 3; ++i) {
        const float at = std::clamp(static_cast<float>(thresholds[i]) / static_cast<float>(top), 0.0f, 1.0f);
        starImages[i]->GetRectTransform()->anchoredPosition = {BarWidth * at - 32, 0};
    }
    SetProgressBar(0);
}

void GameUi::SetProgressBar(int score) {
    const int top = std::max(thresholds[2], 1);
    progress = std::clamp(static_cast<float>(score) / static_cast<float>(top), 0.0f, 1.0f);
    if (progressBarFill) {
        progressBarFill->GetRectTransform()->sizeDelta = {BarWidth * progress, 36};
    }
    for (size_t i = 0; i < starImages.size() && i < 3; ++i) {
        starImages[i]->sprite = score >= thresholds[i] && thresholds[i] > 0 ? Scenes::SpriteNames::Star
                                                                            : Scenes::SpriteNames::StarEmpty;
    }
}

int GameUi::StarsLit() const {
    int lit = 0;
    for (int i = 0; i < 3; ++i) {
        lit += shownScore >= thresholds[i] && thresholds[i] > 0 ? 1 : 0;
    }
    return lit;
}

void GameUi::SetGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals, bool scale) {
    for (GoalEntry& entry : goalEntries) {
        Lumo::Object::Destroy(entry.row);
    }
    goalEntries.clear();
    if (!goalGroup) {
        return;
    }
    const float rowScale = scale && goals.size() > 4 ? 4.0f / static_cast<float>(goals.size()) : 1.0f;
    float y = 0;
    for (const auto& goal : goals) {
        GoalEntry entry;
        entry.goal = goal.get();
        Lumo::UI::RectTransform* row = Lumo::UI::Controls::CreateRect("Goal", goalGroup);
        Place(row, {1, 1}, {0, -y}, {360, GoalRowHeight});
        row->GetObject()->SetLocalScale({rowScale, rowScale, 1});
        entry.row = row->GetObject();
        entry.label =
            MakeText("Label", entry.row, 28, Lumo::UI::TextAnchor::MiddleRight, {0.35f, 0.15f, 0.1f, 1});
        entry.label->text = goal->ToString();
        entry.label->GetRectTransform()->StretchToParent(0, 0, 60, 0);
        entry.tick = Lumo::UI::Controls::CreateImage("Tick", entry.row, Scenes::SpriteNames::Star);
        entry.tick->raycastTarget = false;
        Place(entry.tick->GetRectTransform(), {1, 0.5f}, {0, 0}, {48, 48});
        entry.tick->GetObject()->SetActive(false);
        goalEntries.push_back(entry);
        y += GoalRowHeight * rowScale;
    }
}

void GameUi::UpdateGoals(const Common::GameState& state) {
    for (GoalEntry& entry : goalEntries) {
        if (auto* chocolate = dynamic_cast<Common::DestroyAllChocolateGoal*>(entry.goal)) {
            chocolate->completed = state.destroyedAllChocolates;
        }
        const bool complete = entry.goal->IsComplete(state);
        if (complete != entry.completed) {
            entry.completed = complete;
            entry.tick->GetObject()->SetActive(complete);
            if (complete) {
                Lumo::Audio::PlaySound("Star");
            }
        }
    }
}

}  // namespace Fondant::Game::UI
