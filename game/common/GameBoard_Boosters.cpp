// Booster mode as the board sees it: placing the lollipop, bomb and colour bomb, the switch,
// and the stock each use takes.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "boosters/BombBooster.h"
#include "boosters/ColorBombBooster.h"
#include "boosters/LollipopBooster.h"
#include "common/BoosterPurchase.h"
#include "common/GameBoard.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "scenes/GameScene.h"
#include "services/PlayerProgress.h"
#include "tiles/Candy.h"
#include "tiles/Collectable.h"
#include "tiles/Tile.h"
#include "tiles/Unbreakable.h"
#include "ui/BuyBoosterButton.h"

namespace Fondant::Game::Common {

namespace {

constexpr float SwitchSeconds = 0.25f;

std::unique_ptr<Booster> MakeBooster(BoosterType type) {
    switch (type) {
        case BoosterType::Lollipop:
            return std::make_unique<LollipopBooster>();
        case BoosterType::Bomb:
            return std::make_unique<BombBooster>();
        case BoosterType::ColorBomb:
            return std::make_unique<ColorBombBooster>();
        case BoosterType::Switch:
            break;
    }
    return nullptr;
}

void SetSortingOrder(Lumo::Object* object, int order) {
    if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
        sprite->sortingOrder = order;
    }
}

}  // namespace

void GameBoard::OnBoosterModeEnabled() {
    if (suggestedMatchRoutine) {
        StopRoutine(suggestedMatchRoutine);
    }
    ClearSuggestedMatch();
    // A candy left selected by a tap is not the switch's first tile.
    if (tapSelection) {
        Deselect();
    }
    barFocus = -1;  // the keyboard places the booster on the board
}

void GameBoard::OnBoosterModeDisabled() {}

void GameBoard::HandleBoosterInput(UI::BuyBoosterButton* button) {
    if (!Lumo::Input::GetMouseButtonDown(0)) {
        return;
    }
    PlaceBooster(ObjectUnderPointer(), button);
}

void GameBoard::PlaceBooster(Lumo::Object* hit, UI::BuyBoosterButton* button) {
    if (!hit || !hit->CompareTag("Tile")) {
        if (gameScene) {
            gameScene->DisableBoosterMode();
        }
        return;
    }
    if (hit->GetComponent<Unbreakable>() || hit->GetComponent<Collectable>()) {
        return;
    }
    // A booster lands on a settled board only: while a move still resolves, the press is
    // let go and booster mode stays on for the next one.
    if (inputLocked || currentlySwapping) {
        return;
    }
    if (button) {
        if (std::unique_ptr<Booster> booster = MakeBooster(button->boosterType)) {
            booster->Resolve(*this, hit);
            ConsumeBooster(button);
            StartRoutine(ApplyGravityAsync(0));
        }
    }
    if (gameScene) {
        gameScene->DisableBoosterMode();
    }
    selectedTile = hit;
    tapSelection = false;
}

void GameBoard::HandleSwitchBoosterInput(UI::BuyBoosterButton* button) {
    if (Lumo::Input::GetMouseButtonDown(0)) {
        drag = true;
        Lumo::Object* hit = ObjectUnderPointer();
        if (hit && hit->CompareTag("Tile")) {
            // Tap to swap works for the switch too: a tapped tile, then a tap on its neighbour.
            if (tapSelection && selectedTile && hit != selectedTile &&
                SwitchTiles(selectedTile, hit, button)) {
                drag = false;
                return;
            }
            Select(hit, false);
        } else {
            if (gameScene) {
                gameScene->DisableBoosterMode();
            }
            return;
        }
    }
    if (Lumo::Input::GetMouseButtonUp(0)) {
        drag = false;
        if (selectedTile) {
            tapSelection = true;
        }
        return;
    }
    if (!drag || !selectedTile) {
        return;
    }
    Lumo::Object* other = ObjectUnderPointer();
    if (!other || other == selectedTile) {
        return;
    }
    SwitchTiles(selectedTile, other, button);
}

bool GameBoard::SwitchTiles(Lumo::Object* selected, Lumo::Object* other, UI::BuyBoosterButton* button) {
    const int a = IndexOf(selected);
    const int b = IndexOf(other);
    if (a < 0 || b < 0) {
        return false;
    }
    if (!CellsTouch(a, b)) {
        return false;
    }
    const Tile* selectedComponent = TileOf(selected);
    const Tile* otherComponent = TileOf(other);
    if (selectedComponent && otherComponent && selectedComponent->x != otherComponent->x &&
        selectedComponent->y != otherComponent->y) {
        return false;
    }
    // The switch, too, waits for a settled board.
    if (inputLocked || currentlySwapping) {
        return false;
    }

    if (tapSelection) {
        FireTrigger(selected, "Unpressed");
    }
    tapSelection = false;
    SetSortingOrder(selected, 1);
    // Booster mode lasts until this animation ends; a second drag in that time must not
    // switch again.
    currentlySwapping = true;
    drag = false;
    const Lumo::Vec3 selectedPosition = selected->Position();
    const Lumo::Vec3 otherPosition = other->Position();
    Lumo::Tween::Move(selected, otherPosition, SwitchSeconds).OnComplete([this, selected, button] {
        currentlySwapping = false;
        SetSortingOrder(selected, 0);
        if (gameScene) {
            gameScene->DisableBoosterMode();
        }
        HandleMatches(true);
        ConsumeBooster(button);
    });
    Lumo::Tween::Move(other, selectedPosition, SwitchSeconds);

    ExchangeTiles(selected, other);
    RememberSwap(selected, other, a, b);
    selectedTile = nullptr;
    DetectPossibleSwapsInto(possibleSwaps);
    return true;
}

void GameBoard::ConsumeBooster(UI::BuyBoosterButton* button) {
    if (!button) {
        return;
    }
    const std::string key = BoosterPurchase::StockKey(button->boosterType);
    // Never below zero: a stock the store cannot hold would fail the write.
    const int left = std::max(PlayerProgress::GetInt(key) - 1, 0);
    PlayerProgress::SetInt(key, left);
    button->UpdateAmount(left);
}

}  // namespace Fondant::Game::Common
