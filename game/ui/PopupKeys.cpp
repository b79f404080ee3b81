#include "ui/PopupKeys.h"

#include <algorithm>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"

namespace Fondant::Game::UI {

void PopupKeys::Update() {
    using Lumo::Input;
    using Lumo::Key;
    const Popups::Popup* top = scene ? scene->TopmostPopup() : nullptr;
    if (!top || top->GetObject() != GetObject()) {
        return;
    }
    std::vector<Lumo::UI::Button*> buttons;
    for (Lumo::UI::Button* button : GetObject()->GetComponentsInChildren<Lumo::UI::Button>()) {
        if (button->IsInteractable()) {
            buttons.push_back(button);
        }
    }
    if (buttons.empty()) {
        return;
    }
    // In reading order on screen, top row first, whatever order they were built in.
    const auto centre = [](const Lumo::UI::Button* button) {
        const auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        return rect ? rect->ScreenRect().Center() : Lumo::Vec2{};
    };
    std::stable_sort(buttons.begin(), buttons.end(),
                     [&](const Lumo::UI::Button* a, const Lumo::UI::Button* b) {
                         const Lumo::Vec2 ca = centre(a);
                         const Lumo::Vec2 cb = centre(b);
                         return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
                     });
    const int count = static_cast<int>(buttons.size());
    if (Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::Down) || Input::GetKeyDown(Key::Tab)) {
        focus = (focus + 1) % count;
    } else if (Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Up)) {
        focus = (focus + count - 1) % count;
    }
    if (focus >= count) {
        focus = 0;
    }
    Lumo::UI::Button* focused = buttons[static_cast<size_t>(focus)];
    if (shown != focused->GetObject()) {
        Restore();
        Enlarge(focused->GetObject());
    }
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return)) {
        focused->onClick.Invoke();
    }
}

// A button grows about its own centre, whatever its pivot, so it stays on its panel.
void PopupKeys::Enlarge(Lumo::Object* button) {
    shown = button;
    shift = {};
    if (auto* rect = button->GetComponent<Lumo::UI::RectTransform>()) {
        const Lumo::Vec2 size = rect->Size();
        shift = {(0.5f - rect->pivot.x) * size.x * (1 - FocusScale), (0.5f - rect->pivot.y) * size.y * (1 - FocusScale)};
        rect->anchoredPosition = rect->anchoredPosition + shift;
    }
    button->SetLocalScale({FocusScale, FocusScale, 1});
}

void PopupKeys::Restore() {
    if (!shown || shown->IsDestroyed()) {
        shown = nullptr;
        return;
    }
    if (auto* rect = shown->GetComponent<Lumo::UI::RectTransform>()) {
        rect->anchoredPosition = rect->anchoredPosition - shift;
    }
    shown->SetLocalScale({1, 1, 1});
    shown = nullptr;
}

}  // namespace Fondant::Game::UI
