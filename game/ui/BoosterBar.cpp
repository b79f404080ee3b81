/*
 * Builds the in-game bar of four booster buttons and fits it to a level. Build creates the buttons
 * and their starting places; SetData then hides those the level does not offer, refreshes the
 * amounts of the rest and centres them in the room beside the pause button. In both, a button's
 * index doubles as its BoosterType value, so the enum's order and the button order must stay
 * matched.
 */
#include "ui/BoosterBar.h"

#include <vector>

#include "common/Level.h"
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "ui/BuyBoosterButton.h"

namespace Fondant::Game::UI {

BuyBoosterButton* BoosterBar::ButtonAt(int index) const {
    switch (index) {
        case 0:
            return button1;
        case 1:
            return button2;
        case 2:
            return button3;
        case 3:
            return button4;
        default:
            return nullptr;
    }
}

void BoosterBar::SetData(const Common::Level& level) {
    std::vector<BuyBoosterButton*> shownButtons;
    for (int i = 0; i < 4; ++i) {
        BuyBoosterButton* button = ButtonAt(i);
        // A bar whose button fields are not all set still works; the gap takes no slot.
        if (!button) {
            continue;
        }
        const auto type = static_cast<Common::BoosterType>(i);
        const auto offered = level.availableBoosters.find(type);
        // A booster counts as offered only if it is listed and its flag is true; a missing entry
        // hides the button.
        const bool shown = offered != level.availableBoosters.end() && offered->second;
        button->GetObject()->SetActive(shown);
        if (shown) {
            button->UpdateAmount(BuyBoosterButton::Stock(type));
            shownButtons.push_back(button);
        }
    }
    // The boosters a level offers share the bar evenly, in their usual order.
    // The boosters share what the pause button leaves, in slots of a full bar's width, so
    // they keep their size and spacing whatever the level offers.
    const float slot = (Width - PauseRoom) / 4;
    // Half the unused room goes before the first button. With U for Width - PauseRoom, two buttons
    // start at PauseRoom + U/4 and have their centres at PauseRoom + 3U/8 and PauseRoom + 5U/8;
    // four start right at PauseRoom.
    const float start = PauseRoom + (Width - PauseRoom - slot * static_cast<float>(shownButtons.size())) / 2;
    for (size_t k = 0; k < shownButtons.size(); ++k) {
        auto* place = shownButtons[k]->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        // Anchors are fractions of the parent, hence the division by Width. Equal minimum and
        // maximum anchors keep the button's own size instead of stretching it.
        place->anchorMin = {(start + slot * (static_cast<float>(k) + 0.5f)) / Width, 0.5f};
        place->anchorMax = place->anchorMin;
    }
}

BoosterBar* BoosterBar::Build(Lumo::Object* parent, Scenes::GameScene* scene) {
    Lumo::UI::RectTransform* rect = Lumo::UI::Controls::CreateRect("BoosterBar", parent);
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {Width, Height};
    auto* bar = rect->GetObject()->AddComponent<BoosterBar>();
    // Addresses of the bar's own fields, so the loop can fill them in the order ButtonAt returns
    // them.
    BuyBoosterButton** slots[4] = {&bar->button1, &bar->button2, &bar->button3, &bar->button4};
    for (int i = 0; i < 4; ++i) {
        BuyBoosterButton* button =
            BuyBoosterButton::Build(rect->GetObject(), static_cast<Common::BoosterType>(i), scene);
        auto* place = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
        // The centre of slot i when all four are shown, the same place SetData works out for a
        // full bar.
        place->anchorMin = {(PauseRoom + (Width - PauseRoom) / 4 * (static_cast<float>(i) + 0.5f)) / Width,
                            0.5f};
        place->anchorMax = place->anchorMin;
        // SetData moves only the anchors, so this zero offset is what keeps a button on its slot's
        // centre afterwards.
        place->anchoredPosition = {0, 0};
        *slots[i] = button;
    }
    return bar;
}

}  // namespace Fondant::Game::UI
