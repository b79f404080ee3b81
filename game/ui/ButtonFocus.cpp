/*
 * Moves a focus over on-screen buttons with the keyboard or pad and enlarges the button that has
 * it. Update gathers the interactable buttons under a root afresh, sorts them by screen position,
 * moves the focus index and fires the focused button's click on Pick. Enlarge and Restore share
 * the remembered button and its position shift, so a Restore has to come before the next Enlarge.
 */
#include "ui/ButtonFocus.h"

#include <algorithm>
#include <vector>

#include "core/PlayerInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Fondant::Game::UI {

using Core::PlayerInput;

Lumo::UI::Button* ButtonFocus::Update(Lumo::Object* root) {
    if (!root) {
        Restore();
        return nullptr;
    }
    std::vector<Lumo::UI::Button*> buttons;
    for (Lumo::UI::Button* button : root->GetComponentsInChildren<Lumo::UI::Button>()) {
        if (button->IsInteractable()) {
            buttons.push_back(button);
        }
    }
    if (buttons.empty()) {
        Restore();
        return nullptr;
    }
    // In reading order on screen, top row first, whatever order they were built in.
    const auto centre = [](const Lumo::UI::Button* button) {
        const auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        return rect ? rect->ScreenRect().Center() : Lumo::Vec2{};
    };
    std::stable_sort(buttons.begin(), buttons.end(), [&](const Lumo::UI::Button* a, const Lumo::UI::Button* b) {
        const Lumo::Vec2 ca = centre(a);
        const Lumo::Vec2 cb = centre(b);
        // A larger y is higher on screen and comes first; equal y falls back to left to right. The
        // comparison is exact, so centres at y 500 and 499.5 count as two rows.
        return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
    });
    const int count = static_cast<int>(buttons.size());
    if (focus < 0) {
        const auto start = std::find_if(buttons.begin(), buttons.end(),
                                        [this](const Lumo::UI::Button* b) { return b->GetObject() == first; });
        // A negative focus means none is chosen yet: start on `first` if it is in the list,
        // otherwise at index 0.
        focus = start == buttons.end() ? 0 : static_cast<int>(start - buttons.begin());
        if (PlayerInput::Right() || PlayerInput::Down() || PlayerInput::Next()) {
            --focus;  // the press below lands on the first button, not on the second
        } else if (PlayerInput::Left() || PlayerInput::Up()) {
            ++focus;
        }
        // With four buttons and a start of 0, Right gives -1, which wraps to 3, and the step below
        // brings it back to 0.
        focus = (focus + count) % count;
    }
    if (PlayerInput::Right() || PlayerInput::Down() || PlayerInput::Next()) {
        focus = (focus + 1) % count;
    } else if (PlayerInput::Left() || PlayerInput::Up()) {
        focus = (focus + count - 1) % count;
    }
    // The list may have shrunk since the last call, with no key press to wrap the index.
    if (focus >= count) {
        focus = 0;
    }
    Lumo::UI::Button* focused = buttons[static_cast<size_t>(focus)];
    if (shown.Get() != focused->GetObject()) {
        // Has to run first: Enlarge overwrites the button and shift that Restore reads.
        Restore();
        Enlarge(focused->GetObject());
    }
    if (PlayerInput::Pick()) {
        focused->onClick.Invoke();
    }
    return focused;
}

// A button grows about its own centre, whatever its pivot, so it stays on its panel.
void ButtonFocus::Enlarge(Lumo::Object* button) {
    shown = button;
    shift = {};
    if (auto* rect = button->GetComponent<Lumo::UI::RectTransform>()) {
        const Lumo::Vec2 size = rect->Size();
        // Scaling holds the pivot still, so the centre would drift. With pivot x 0, width 200 and
        // a scale of 1.1, the shift is 0.5 * 200 * -0.1 = -10, half of the extra 20.
        shift = {(0.5f - rect->pivot.x) * size.x * (1 - FocusScale), (0.5f - rect->pivot.y) * size.y * (1 - FocusScale)};
        rect->anchoredPosition = rect->anchoredPosition + shift;
    }
    button->SetLocalScale({FocusScale, FocusScale, 1});
}

void ButtonFocus::Restore() {
    Lumo::Object* button = shown.Get();
    shown.Reset();
    if (!button || button->IsDestroyed()) {
        return;
    }
    if (auto* rect = button->GetComponent<Lumo::UI::RectTransform>()) {
        // Subtracts the shift rather than writing back a saved position, so a move made in the
        // meantime is kept.
        rect->anchoredPosition = rect->anchoredPosition - shift;
    }
    button->SetLocalScale({1, 1, 1});
}

}  // namespace Fondant::Game::UI
