#include "scenes/LevelMapScene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/KitCounters.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "scenes/KitWidgets.h"

namespace Fondant::Game::Scenes {

namespace {

constexpr float CellSize = 210;
constexpr float CellGap = 30;
constexpr float GridTop = 420;

void AddStars(Lumo::Object* parent, int stars) {
    for (int i = 0; i < 3; ++i) {
        Lumo::UI::Image* star =
            Lumo::UI::Controls::CreateImage("Star" + std::to_string(i + 1), parent,
                                            i < stars ? KitSpriteNames::Star : KitSpriteNames::StarEmpty);
        star->raycastTarget = false;
        Lumo::UI::RectTransform* rect = star->GetRectTransform();
        rect->anchorMin = {0.5f, 0};
        rect->anchorMax = {0.5f, 0};
        rect->pivot = {0.5f, 0};
        rect->sizeDelta = {54, 54};
        rect->anchoredPosition = {static_cast<float>(i - 1) * 58, 14};
    }
}

}  // namespace

LevelMapScene* LevelMapScene::Build() {
    Lumo::Object* canvas = KitWidgets::OpenScreen("LevelMapCanvas");
    auto* map = Lumo::Object::Create(ObjectName)->AddComponent<LevelMapScene>();
    map->canvasObject = canvas;
    Lumo::Object* content = KitWidgets::Content(canvas);
    Lumo::Object* strip = KitWidgets::CounterStrip(content);
    map->counters = KitCounters::AddTo(strip);
    KitWidgets::WireCounterStrip(strip, canvas);
    KitWidgets::Label(content, "Title", "Levels", {0, 290}, {800, 110}, 84);

    const std::vector<int> levels = KitNavigation::ShippedLevels();
    const int pageCount = std::max(1, static_cast<int>((levels.size() + PerPage - 1) / PerPage));
    for (int p = 0; p < pageCount; ++p) {
        Lumo::UI::RectTransform* page =
            Lumo::UI::Controls::CreateRect("Page" + std::to_string(p + 1), content);
        page->StretchToParent();
        map->pages.push_back(page->GetObject());
    }
    const float rowWidth = Columns * CellSize + (Columns - 1) * CellGap;
    for (size_t i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        const int slot = static_cast<int>(i % PerPage);
        const int column = slot % Columns;
        const int row = slot / Columns;
        LevelButton entry;
        entry.level = level;
        entry.unlocked = KitNavigation::IsUnlocked(level);
        entry.stars = entry.unlocked ? KitNavigation::Stars(level) : 0;
        const Lumo::Vec2 position{
            -rowWidth / 2 + CellSize / 2 + static_cast<float>(column) * (CellSize + CellGap),
            GridTop + CellSize / 2 + static_cast<float>(row) * (CellSize + CellGap)};
        entry.button =
            KitWidgets::Button(map->pages[i / PerPage], "Level" + std::to_string(level),
                               entry.unlocked ? std::to_string(level) : "",
                               entry.unlocked ? KitSpriteNames::ButtonYellow : KitSpriteNames::ButtonGrey,
                               position, {CellSize, CellSize}, [map, level] { map->SelectLevel(level); });
        Lumo::Object* cell = entry.button->GetObject();
        if (Lumo::Object* label = cell->FindChild("Text")) {
            // The number sits above the stars.
            auto* rect = label->GetComponent<Lumo::UI::RectTransform>();
            rect->StretchToParent(0, 60, 0, 0);
            label->GetComponent<Lumo::UI::Text>()->fontSize = 80;
        }
        if (entry.unlocked) {
            AddStars(cell, entry.stars);
        } else {
            Lumo::UI::Image* lock = Lumo::UI::Controls::CreateImage("Lock", cell, KitSpriteNames::Lock);
            lock->raycastTarget = false;
            lock->GetRectTransform()->sizeDelta = {110, 110};
            entry.button->interactable = false;
        }
        map->levelButtons.push_back(entry);
    }

    map->previousButton =
        KitWidgets::Button(content, "PreviousPage", "<", KitSpriteNames::ButtonBlue, {-380, 1680}, {160, 130},
                           [map] { map->ShowPage(map->currentPage - 1); });
    map->pageText = KitWidgets::Label(content, "PageNumber", "", {0, 1680}, {400, 80}, 48);
    map->nextButton = KitWidgets::Button(content, "NextPage", ">", KitSpriteNames::ButtonBlue, {380, 1680},
                                         {160, 130}, [map] { map->ShowPage(map->currentPage + 1); });
    map->backButton = KitWidgets::Button(content, "Back", "Home", KitSpriteNames::ButtonRed, {0, 1830},
                                         {300, 110}, [map] { map->Back(); });

    // Open on the page of the level to play next.
    int startPage = 0;
    const int highest = KitNavigation::HighestUnlockedLevel();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] <= highest) {
            startPage = static_cast<int>(i / PerPage);
        }
    }
    map->ShowPage(startPage);
    return map;
}

const LevelMapScene::LevelButton* LevelMapScene::ButtonFor(int level) const {
    for (const LevelButton& entry : levelButtons) {
        if (entry.level == level) {
            return &entry;
        }
    }
    return nullptr;
}

void LevelMapScene::ShowPage(int page) {
    const int count = static_cast<int>(pages.size());
    currentPage = std::clamp(page, 0, std::max(count - 1, 0));
    for (int p = 0; p < count; ++p) {
        pages[static_cast<size_t>(p)]->SetActive(p == currentPage);
    }
    if (pageText) {
        pageText->text = std::to_string(currentPage + 1) + " / " + std::to_string(std::max(count, 1));
    }
    if (previousButton) {
        previousButton->interactable = currentPage > 0;
    }
    if (nextButton) {
        nextButton->interactable = currentPage + 1 < count;
    }
}

void LevelMapScene::SelectLevel(int level) {
    const LevelButton* entry = ButtonFor(level);
    if (!entry || !entry->unlocked) {
        return;
    }
    Lumo::Audio::PlaySound("Button");
    KitNavigation::PlayLevel(level, canvasObject);
}

void LevelMapScene::Update() {
    if (Lumo::Input::GetKeyDown(Lumo::Key::Escape)) {
        KitWidgets::CloseTopmostPopup(canvasObject);
    }
}

void LevelMapScene::Back() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::GoHome();
}

}  // namespace Fondant::Game::Scenes
