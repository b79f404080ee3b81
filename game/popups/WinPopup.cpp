#include "popups/WinPopup.h"

#include <string>

#include "common/PuzzleMatchManager.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::Popups {

void WinPopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = BuildFrame(object, "Level complete!");
    auto* popup = object.AddComponent<WinPopup>();
    for (int i = 0; i < 3; ++i) {
        Lumo::UI::Image* star =
            Lumo::UI::Controls::CreateImage("Star" + std::to_string(i + 1), panel, Scenes::SpriteNames::Star);
        star->raycastTarget = false;
        Lumo::UI::RectTransform* rect = star->GetRectTransform();
        rect->anchorMin = {0.5f, 1};
        rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {150, 150};
        rect->anchoredPosition = {static_cast<float>(i - 1) * 180, i == 1 ? -250.0f : -270.0f};
    }
    PopupWidgets::ActionButton(panel, "Replay", "Replay", Scenes::SpriteNames::ButtonBlue, {-190, 60},
                               [popup] { popup->Replay(); });
    PopupWidgets::ActionButton(panel, "Next", "Next level", Scenes::SpriteNames::ButtonGreen, {190, 60},
                               [popup] { popup->NextLevel(); });
}

void WinPopup::Start() {
    if (Lumo::Object* panel = GetObject()->FindChild("Panel")) {
        if (Lumo::Object* next = panel->FindChild("Next")) {
            next->SetActive(HasNextLevel());
        }
    }
}

void WinPopup::SetStars(int value) {
    stars = value < 0 ? 0 : value > 3 ? 3 : value;
    Lumo::Object* panel = GetObject()->FindChild("Panel");
    for (int i = 0; panel && i < 3; ++i) {
        if (Lumo::Object* star = panel->FindChild("Star" + std::to_string(i + 1))) {
            star->GetComponent<Lumo::UI::Image>()->sprite =
                i < stars ? Scenes::SpriteNames::Star : Scenes::SpriteNames::StarEmpty;
        }
    }
}

bool WinPopup::HasNextLevel() const {
    return Level() > 0 && Lumo::Resources::Exists("Levels/" + std::to_string(Level() + 1));
}

void WinPopup::NextLevel() {
    if (!HasNextLevel()) {
        return;
    }
    if (Common::PuzzleMatchManager::instance) {
        Common::PuzzleMatchManager::instance->lastSelectedLevel = Level() + 1;
    }
    Replay();
}

}  // namespace Fondant::Game::Popups
