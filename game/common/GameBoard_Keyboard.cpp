// Keyboard and pad play: a cursor over the board, a pick that a tap would make, and the booster
// bar below the board, so that a whole level can be played without a pointer. Escape (and the
// pad's B and Start) belong to the scene: they pause, and leave booster mode.
#include "common/GameBoard.h"
#include "core/PlayerInput.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "scenes/GameScene.h"
#include "ui/BoosterBar.h"
#include "ui/BuyBoosterButton.h"

namespace Fondant::Game::Common {

namespace {

constexpr float FocusScale = 1.15f;
constexpr int CursorOrder = 10;  // over tiles, over a swapping tile (1) and the hint

bool Shown(const UI::BuyBoosterButton* button) {
    return button && button->GetObject()->ActiveInHierarchy();
}

}  // namespace

void GameBoard::HandleKeyboardInput(UI::BuyBoosterButton* booster) {
    using Core::PlayerInput;
    const bool pick = PlayerInput::Pick();
    int dx = 0;
    int dy = 0;
    if (PlayerInput::Left()) {
        dx = -1;
    } else if (PlayerInput::Right()) {
        dx = 1;
    } else if (PlayerInput::Up()) {
        dy = -1;
    } else if (PlayerInput::Down()) {
        dy = 1;
    }
    const int width = level.width;
    const int height = level.height;
    if ((!pick && dx == 0 && dy == 0) || width <= 0 || height <= 0) {
        return;
    }
    if (cursorCell < 0 || cursorCell >= width * height) {
        // The first key shows where the cursor is, in the middle of the board.
        cursorCell = width / 2 + (height / 2) * width;
        return;
    }

    if (barFocus >= 0) {
        if (dy < 0) {
            barFocus = -1;
        } else if (dx != 0 && boosterBar) {
            for (int i = barFocus + dx; i >= 0 && i < 4; i += dx) {
                if (Shown(boosterBar->ButtonAt(i))) {
                    barFocus = i;
                    break;
                }
            }
        } else if (pick && boosterBar && !currentlyAwarding) {
            UI::BuyBoosterButton* button = boosterBar->ButtonAt(barFocus);
            if (Shown(button)) {
                button->OnButtonPressed();
            }
        }
        return;
    }

    const bool busy = inputLocked || currentlySwapping || currentlyAwarding;
    const int x = cursorCell % width;
    const int y = cursorCell / width;
    const bool isSwitch = booster && booster->boosterType == BoosterType::Switch;

    if (dx != 0 || dy != 0) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (tapSelection && selectedTile && (!booster || isSwitch)) {
            // A picked candy goes the way of the arrow.
            Lumo::Object* target = GetTile(nx, ny);
            if (!busy && target && IndexOf(selectedTile) == cursorCell) {
                const bool moved =
                    isSwitch ? SwitchTiles(selectedTile, target, booster) : TrySwap(selectedTile, target);
                if (moved) {
                    cursorCell = nx + ny * width;
                }
            }
            return;
        }
        if (ny >= height && !booster && boosterBar) {
            for (int i = 0; i < 4; ++i) {
                if (Shown(boosterBar->ButtonAt(i))) {
                    barFocus = i;
                    break;
                }
            }
            return;
        }
        if (nx >= 0 && nx < width && ny >= 0 && ny < height) {
            cursorCell = nx + ny * width;
        }
        return;
    }

    // Space or Enter on the cursor's cell.
    Lumo::Object* tile =
        tiles.size() > static_cast<size_t>(cursorCell) ? tiles[static_cast<size_t>(cursorCell)] : nullptr;
    if (booster && !isSwitch) {
        // Off a tile (an empty cell) the booster stays on; Escape leaves.
        if (tile) {
            PlaceBooster(tile, booster);
        }
        return;
    }
    if (busy || !tile) {
        return;
    }
    if (tapSelection && tile == selectedTile) {
        Deselect();
    } else if (isSwitch ? tile->CompareTag("Tile") : Pickable(tile)) {
        Select(tile, true);
    }
}

void GameBoard::ShowKeyboardFocus() {
    const bool onBoard =
        cursorCell >= 0 && barFocus < 0 && cursorCell < static_cast<int>(tilePositions.size());
    if (keyboardCursor) {
        if (onBoard) {
            const Lumo::Vec3 centre = tilePositions[static_cast<size_t>(cursorCell)];
            keyboardCursor->SetPosition({centre.x, centre.y, centre.z});
            if (auto* look = keyboardCursor->GetComponent<Lumo::SpriteRenderer>()) {
                look->size = {tileW, tileH};
                look->sortingOrder = CursorOrder;
            }
        }
        if (keyboardCursor->ActiveSelf() != onBoard) {
            keyboardCursor->SetActive(onBoard);
        }
    }
    // Only a change of focus touches the buttons' scale.
    if (!boosterBar || barFocus == shownBarFocus) {
        return;
    }
    for (const int i : {shownBarFocus, barFocus}) {
        if (UI::BuyBoosterButton* button = i >= 0 ? boosterBar->ButtonAt(i) : nullptr) {
            const float scale = i == barFocus ? FocusScale : 1.0f;
            button->GetObject()->SetLocalScale({scale, scale, 1});
        }
    }
    shownBarFocus = barFocus;
}

}  // namespace Fondant::Game::Common
