#include "engine/ui/ButtonFocus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/NavigationInput.h"
#include "engine/ui/RectTransform.h"

namespace Lumo::UI {

Button* ButtonFocus::Update(Object* root) {
    if (!root) {
        Restore();
        return nullptr;
    }
    std::vector<Button*> buttons;
    for (Button* button : root->GetComponentsInChildren<Button>()) {
        if (button->IsInteractable()) {
            buttons.push_back(button);
        }
    }
    if (buttons.empty()) {
        Restore();
        return nullptr;
    }
    // In reading order on screen, top row first, whatever order they were built in. Buttons of
    // one row share a row even when the focused one, grown about its centre, is a rounding off
    // it: else the enlarged button would change places with its neighbour and the next press
    // land on the wrong one.
    const auto centre = [](const Button* button) {
        const auto* rect = button->GetObject()->GetComponent<RectTransform>();
        return rect ? rect->ScreenRect().Center() : Vec2{};
    };
    constexpr float SameRow = 1;  // pixels
    std::stable_sort(buttons.begin(), buttons.end(), [&](const Button* a, const Button* b) {
        const Vec2 ca = centre(a);
        const Vec2 cb = centre(b);
        return std::abs(ca.y - cb.y) > SameRow ? ca.y > cb.y : ca.x < cb.x;
    });
    const int count = static_cast<int>(buttons.size());
    if (focus < 0) {
        const auto start = std::find_if(buttons.begin(), buttons.end(),
                                        [this](const Button* b) { return b->GetObject() == first; });
        focus = start == buttons.end() ? 0 : static_cast<int>(start - buttons.begin());
        if (NavigationInput::Right(root) || NavigationInput::Down(root) || NavigationInput::Next(root)) {
            --focus;  // the press below lands on the first button, not on the second
        } else if (NavigationInput::Left(root) || NavigationInput::Up(root)) {
            ++focus;
        }
        focus = (focus + count) % count;
    }
    if (NavigationInput::Right(root) || NavigationInput::Down(root) || NavigationInput::Next(root)) {
        focus = (focus + 1) % count;
    } else if (NavigationInput::Left(root) || NavigationInput::Up(root)) {
        focus = (focus + count - 1) % count;
    }
    if (focus >= count) {
        focus = 0;
    }
    Button* focused = buttons[static_cast<size_t>(focus)];
    if (shown.Get() != focused->GetObject()) {
        Restore();
        Enlarge(focused->GetObject());
    }
    if (NavigationInput::Pick(root)) {
        focused->onClick.Invoke();
    }
    return focused;
}

// A button grows about its own centre, whatever its pivot, so it stays on its panel.
void ButtonFocus::Enlarge(Object* button) {
    shown = button;
    shift = {};
    if (auto* rect = button->GetComponent<RectTransform>()) {
        const Vec2 size = rect->Size();
        shift = {(0.5f - rect->pivot.x) * size.x * (1 - FocusScale), (0.5f - rect->pivot.y) * size.y * (1 - FocusScale)};
        rect->anchoredPosition = rect->anchoredPosition + shift;
    }
    button->SetLocalScale({FocusScale, FocusScale, 1});
}

void ButtonFocus::Restore() {
    Object* button = shown.Get();
    shown.Reset();
    if (!button || button->IsDestroyed()) {
        return;
    }
    if (auto* rect = button->GetComponent<RectTransform>()) {
        rect->anchoredPosition = rect->anchoredPosition - shift;
    }
    button->SetLocalScale({1, 1, 1});
}

}  // namespace Lumo::UI
