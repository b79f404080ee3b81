/*
 * Builds a booster button and decides what a press on it does. Build assembles the icon and two
 * corner badges, then routes the button's click to OnButtonPressed. A press reads the stored stock
 * afresh: with stock it starts booster mode in the scene, without it opens the shop popup and
 * hands it this button. UpdateAmount changes the display and not the stored stock, so it has to be
 * called with the new number after the stock changes.
 */
#include "ui/BuyBoosterButton.h"

#include <string>

#include "common/BoosterPurchase.h"
#include "common/GameBoard.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyBoostersPopup.h"
#include "scenes/GameScene.h"
#include "scenes/SpriteNames.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::UI {

namespace {

const char* IconOf(Common::BoosterType type) {
    switch (type) {
        case Common::BoosterType::Lollipop:
            return Scenes::SpriteNames::Lollipop;
        case Common::BoosterType::Bomb:
            return Scenes::SpriteNames::Bomb;
        case Common::BoosterType::Switch:
            return Scenes::SpriteNames::Switch;
        case Common::BoosterType::ColorBomb:
            return Scenes::SpriteNames::ColorBomb;
    }
    // A value outside the four cases still gets a drawable sprite.
    return Scenes::SpriteNames::White;
}

// A round badge in the button's upper right corner.
Lumo::Object* Badge(const char* name, Lumo::Object* parent, Lumo::Color color) {
    Lumo::UI::Image* badge = Lumo::UI::Controls::CreateImage(name, parent, Scenes::SpriteNames::White, color);
    badge->raycastTarget = false;
    Lumo::UI::RectTransform* rect = badge->GetRectTransform();
    rect->anchorMin = {1, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {1, 1};
    rect->sizeDelta = {70, 70};
    // Anchor and pivot are both the upper right corner, so the badge sticks out 6 units past the
    // button on both sides.
    rect->anchoredPosition = {6, 6};
    return badge->GetObject();
}

}  // namespace

int BuyBoosterButton::Stock(Common::BoosterType type) {
    return PlayerProgress::GetInt(Common::BoosterPurchase::StockKey(type));
}

void BuyBoosterButton::UpdateAmount(int amount) {
    if (amountGroup) {
        amountGroup->SetActive(amount != 0);
    }
    if (moreGroup) {
        moreGroup->SetActive(amount == 0);
    }
    // At zero the old number stays in the text, which does not show because its group was just
    // switched off.
    if (amount != 0 && amountText) {
        amountText->text = std::to_string(amount);
    }
}

void BuyBoosterButton::OnButtonPressed() {
    if (!gameScene) {
        return;
    }
    // Presses are ignored while the board is awarding, so neither booster mode nor the shop can
    // start in the middle of it.
    if (gameScene->gameBoard && gameScene->gameBoard->CurrentlyAwarding()) {
        return;
    }
    if (Stock(boosterType) != 0) {
        gameScene->EnableBoosterMode(this);
        return;
    }
    gameScene->OpenPopup(
        Popups::BuyBoostersPopup::Name,
        [this](Lumo::Object* popup) {
            if (auto* shop = popup->GetComponent<Popups::BuyBoostersPopup>()) {
                // The popup gets a pointer to this button, which ties the purchase to the booster
                // that was pressed.
                shop->SetButton(this);
            }
        },
        true);
}

BuyBoosterButton* BuyBoosterButton::Build(Lumo::Object* parent, Common::BoosterType type,
                                          Scenes::GameScene* scene) {
    // Indexed by the enum's numeric value, so the order has to match BoosterType and the values
    // have to stay within 0 to 3.
    static const char* const Names[4] = {"Lollipop", "Bomb", "Switch", "ColorBomb"};
    const std::string name = std::string(Names[static_cast<int>(type)]) + "Button";
    Lumo::UI::Button* button = Lumo::UI::Controls::CreateButton(name, parent, "", Scenes::SpriteNames::Panel);
    Lumo::Object* object = button->GetObject();
    object->GetComponent<Lumo::UI::RectTransform>()->sizeDelta = {180, 180};

    Lumo::UI::Image* icon = Lumo::UI::Controls::CreateImage("Icon", object, IconOf(type));
    // The icon covers part of the button; with its raycast off, it does not catch presses meant
    // for the button.
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    icon->GetRectTransform()->StretchToParent(25, 25, 25, 25);

    auto* self = object->AddComponent<BuyBoosterButton>();
    self->boosterType = type;
    self->gameScene = scene;

    self->amountGroup = Badge("Amount", object, {0.85f, 0.2f, 0.35f, 1});
    self->amountText = Lumo::UI::Controls::CreateText("Text", self->amountGroup, "0", 40);
    self->amountText->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    self->amountText->raycastTarget = false;
    self->amountText->GetRectTransform()->StretchToParent();

    self->moreGroup = Badge("More", object, {0.25f, 0.7f, 0.3f, 1});
    Lumo::UI::Image* plus =
        Lumo::UI::Controls::CreateImage("Plus", self->moreGroup, Scenes::SpriteNames::Plus);
    plus->raycastTarget = false;
    plus->GetRectTransform()->StretchToParent(12, 12, 12, 12);
    // Until the first UpdateAmount the button shows the amount badge with "0", even if the real
    // stock differs.
    self->moreGroup->SetActive(false);

    // The captured pointer is a component on the button's own object, so listener and target
    // belong to the same object.
    button->onClick.AddListener([self] { self->OnButtonPressed(); });
    return self;
}

}  // namespace Fondant::Game::UI
