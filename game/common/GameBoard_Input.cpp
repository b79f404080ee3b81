// The player's swap: press, drag onto a neighbour, and the three outcomes (combo, valid, invalid).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "combos/Combo.h"
#include "combos/ComboDetector.h"
#include "common/BoardEffects.h"
#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "scenes/GameScene.h"
#include "tiles/Candy.h"
#include "tiles/SpecialBlock.h"
#include "tiles/Tile.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

namespace {

constexpr float SwapSeconds = 0.25f;
constexpr float InvalidSwapSeconds = 0.2f;

// Order 1 lifts the dragged candy over the one it passes, and 0 puts it back when the slide ends.
// An object with no SpriteRenderer is left alone.
void SetSortingOrder(Lumo::Object* object, int order) {
    if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
        sprite->sortingOrder = order;
    }
}

}  // namespace

// Turns the pointer into a world point and asks the physics which collider lies there. Null means
// no camera or nothing hit. The hit need not be a board tile, so HandleInput tests the tag on a
// press and TrySwap refuses whatever has no cell.
Lumo::Object* GameBoard::ObjectUnderPointer() const {
    const Lumo::Camera* camera = gameCamera ? gameCamera : Lumo::Camera::Main();
    if (!camera) {
        return nullptr;
    }
    const Lumo::Vec2 mouse = Lumo::Input::MousePosition();
    const Lumo::Vec3 world = camera->ScreenToWorldPoint({mouse.x, mouse.y, 0});
    const Lumo::BoxCollider2D* hit = Lumo::Physics2D::OverlapPoint(world.XY());
    return hit ? hit->GetObject() : nullptr;
}

// Decides whether a tile may start a swap. The ice test reads the level cell the tile stands in,
// not the tile itself, and a tile without a level cell counts as free of ice.
bool GameBoard::Pickable(const Lumo::Object* tile) const {
    if (!tile || !tile->CompareTag("Tile") || tile->GetComponent<SpecialBlock>()) {
        return false;
    }
    const LevelTile* cell = LevelCellAt(IndexOf(tile));
    return !(cell && cell->elementType == ElementType::Ice);
}

// With keep the selection outlives the press, as the keyboard's pick needs. A pointer press passes
// false, and the button's release turns it into a kept selection. The old candy is released
// visually only if it was kept and is not the one being selected again.
void GameBoard::Select(Lumo::Object* tile, bool keep) {
    if (selectedTile && selectedTile != tile && tapSelection) {
        FireTrigger(selectedTile, "Unpressed");
    }
    selectedTile = tile;
    tapSelection = keep;
    FireTrigger(selectedTile, "Pressed");
}

void GameBoard::Deselect() {
    FireTrigger(selectedTile, "Unpressed");
    selectedTile = nullptr;
    tapSelection = false;
}

// Press, release and drag are handled in that order within one call, so a quick tap that starts
// and ends in the same call still leaves its candy selected.
void GameBoard::HandleInput() {
    if (inputLocked || currentlySwapping || currentlyAwarding) {
        return;
    }

    if (Lumo::Input::GetMouseButtonDown(0)) {
        drag = true;
        pressOnSelection = false;
        Lumo::Object* hit = ObjectUnderPointer();
        if (hit && hit->CompareTag("Tile")) {
            // Tap to swap: a tap left a candy selected, and this press lands on a neighbour.
            if (tapSelection && selectedTile && hit != selectedTile && TrySwap(selectedTile, hit)) {
                drag = false;
                return;
            }
            // An earlier selection stays when the press is on ice or a special block.
            if (!Pickable(hit)) {
                return;
            }
            // Must be worked out before Select, which overwrites both tapSelection and
            // selectedTile. It lets the release tell a second tap on the same candy from a first
            // one.
            pressOnSelection = tapSelection && hit == selectedTile;
            Select(hit, false);
        }
    }

    if (Lumo::Input::GetMouseButtonUp(0)) {
        drag = false;
        if (selectedTile) {
            if (pressOnSelection) {
                Deselect();  // a second tap on the selected candy lets it go
            } else {
                tapSelection = true;  // shown pressed until the next tap
            }
        }
        pressOnSelection = false;
    }

    // A swap clears selectedTile, so a button still held down after it cannot start another until
    // a new press selects a candy.
    if (!drag || !selectedTile) {
        return;
    }

    Lumo::Object* target = ObjectUnderPointer();
    if (!target || target == selectedTile) {
        return;
    }
    // The result is ignored on purpose: a refusal leaves the selection and the drag as they were,
    // and the pointer may move on to another neighbour.
    TrySwap(selectedTile, target);
}

// True means the gesture was used up, even when the two candies only slide back. False comes from
// the checks at the top, before anything has changed, so callers may go on with the same
// selection.
bool GameBoard::TrySwap(Lumo::Object* selected, Lumo::Object* target) {
    if (target->GetComponent<SpecialBlock>()) {
        return false;
    }
    const int b = IndexOf(target);
    const LevelTile* targetCell = LevelCellAt(b);
    if (targetCell && targetCell->elementType == ElementType::Ice) {
        return false;
    }
    const int a = IndexOf(selected);
    if (a < 0 || b < 0) {
        // A selection that has left the board (or a collider that is not in a cell) swaps nothing.
        return false;
    }
    if (!CellsTouch(a, b)) {
        return false;
    }
    FireTrigger(selected, "Unpressed");
    tapSelection = false;
    const int width = level.width;

    std::shared_ptr<Combo> combo;
    if (comboDetector) {
        combo = comboDetector->GetCombo(TileOf(target), TileOf(selected));
    }

    if (combo) {
        SetSortingOrder(selected, 1);
        currentlySwapping = true;
        const Lumo::Vec3 selectedPosition = selected->Position();
        const Lumo::Vec3 targetPosition = target->Position();
        // The callback holds its own share of the combo, which therefore outlives this call. It
        // also keeps b and width, since the candy's cell is fixed now: with 9 columns, b = 23
        // gives column 5, row 2.
        Lumo::Tween::Move(selected, targetPosition, SwapSeconds)
            .OnComplete([this, selected, combo, b, width] {
                currentlySwapping = false;
                SetSortingOrder(selected, 0);
                if (fxPool) {
                    if (effects) {
                        effects->ComboStarted(*combo, b % width, b / width);
                    }
                    combo->Resolve(*this, tiles, *fxPool);
                    if (effects) {
                        effects->ComboEnded();
                    }
                }
            });
        Lumo::Tween::Move(target, selectedPosition, SwapSeconds);
        // The cells change at once while the candies are still sliding. Until the callback runs,
        // currentlySwapping keeps input off a board whose picture lags behind its data.
        ExchangeTiles(selected, target);
        lastSelectedTile = selected;
        lastSelectedTileX = b % width;
        lastSelectedTileY = b / width;
        lastOtherSelectedTile = target;
        lastOtherSelectedTileX = a % width;
        lastOtherSelectedTileY = a / width;
        selectedTile = nullptr;
        PerformMove();
        return true;
    }

    const auto listed = [&](Lumo::Object* first, Lumo::Object* second) {
        // A pair may be listed with its tiles in either order, so the test below asks both ways.
        return std::any_of(possibleSwaps.begin(), possibleSwaps.end(),
                           [&](const Swap& swap) { return swap.tileA == first && swap.tileB == second; });
    };
    if (!listed(target, selected) && !listed(selected, target)) {
        SwapInvalid(selected, target);
        return true;
    }

    SetSortingOrder(selected, 1);
    currentlySwapping = true;
    const Lumo::Vec3 selectedPosition = selected->Position();
    const Lumo::Vec3 targetPosition = target->Position();
    // The match pass waits for the slide to end. Passing true makes it place a special at the
    // cells stored by RememberSwap and start the cascade count again from 0.
    Lumo::Tween::Move(selected, targetPosition, SwapSeconds).OnComplete([this, selected] {
        currentlySwapping = false;
        SetSortingOrder(selected, 0);
        HandleMatches(true);
    });
    Lumo::Tween::Move(target, selectedPosition, SwapSeconds);
    // Equal columns mean a vertical swap: with 9 columns, cells 12 and 21 are both in column 3.
    // HandleMatches reads this to choose the stripe of a candy made from a line of four.
    swapDirection = (a % width == b % width) ? SwapDirection::Vertical : SwapDirection::Horizontal;
    ExchangeTiles(selected, target);
    // Takes a and b as they were before the exchange; looking the cells up again here would give
    // them the wrong way round.
    RememberSwap(selected, target, a, b);
    selectedTile = nullptr;
    DetectPossibleSwapsInto(possibleSwaps);
    PerformMove();
    return true;
}

// What the match pass needs to place a special where the player's candies went.
void GameBoard::RememberSwap(Lumo::Object* selected, Lumo::Object* other, int a, int b) {
    const int width = level.width;
    lastSelectedTile = selected;
    lastSelectedTileX = b % width;
    lastSelectedTileY = b / width;
    // The colour is stored because HandleMatches explodes the match before it makes the special. A
    // tile without a Candy leaves the earlier colour in place.
    if (const auto* candy = selected->GetComponent<Candy>()) {
        lastSelectedCandyColor = candy->color;
    }
    lastOtherSelectedTile = other;
    lastOtherSelectedTileX = a % width;
    lastOtherSelectedTileY = a / width;
    if (const auto* candy = other->GetComponent<Candy>()) {
        lastOtherSelectedCandyColor = candy->color;
    }
}

// Updates the board's list and each Tile's own x and y together, but moves nothing on screen. Both
// cells are looked up before either is written, and if one is missing nothing changes.
void GameBoard::ExchangeTiles(Lumo::Object* selected, Lumo::Object* target) {
    const int a = IndexOf(selected);
    const int b = IndexOf(target);
    if (a < 0 || b < 0) {
        return;
    }
    tiles[static_cast<size_t>(a)] = target;
    tiles[static_cast<size_t>(b)] = selected;
    if (Tile* tile = TileOf(selected)) {
        tile->x = b % level.width;
        tile->y = b / level.width;
    }
    if (Tile* tile = TileOf(target)) {
        tile->x = a % level.width;
        tile->y = a / level.width;
    }
}

// Only the picture moves: the tiles list stays as it is and no move is spent. Both objects must be
// on the board, since their cells index tilePositions unchecked; TrySwap has made sure of that.
void GameBoard::SwapInvalid(Lumo::Object* selected, Lumo::Object* target) {
    SetSortingOrder(selected, 1);
    const Lumo::Vec3 selectedCentre = tilePositions[static_cast<size_t>(IndexOf(selected))];
    const Lumo::Vec3 targetCentre = tilePositions[static_cast<size_t>(IndexOf(target))];
    currentlySwapping = true;
    Lumo::Tween::Move(selected, targetCentre, InvalidSwapSeconds);
    // The return leg starts from the target's tween alone, which lasts as long as the other. The
    // lock is lifted only when the selected candy is home.
    Lumo::Tween::Move(target, selectedCentre, InvalidSwapSeconds).OnComplete([=, this] {
        Lumo::Tween::Move(selected, selectedCentre, InvalidSwapSeconds).OnComplete([=, this] {
            currentlySwapping = false;
            SetSortingOrder(selected, 0);
            selected->SetLocalRotation(0);
            target->SetLocalRotation(0);
            // The time may have run out during the animation; the settled board is judged now.
            if (gameScene && level.limitType == LimitType::Time && currentLimit <= 0) {
                gameScene->CheckEndGame();
            }
        });
        Lumo::Tween::Move(target, targetCentre, InvalidSwapSeconds);
    });
    selectedTile = nullptr;
    Lumo::Audio::PlaySound("Error");
}

void GameBoard::PerformMove() {
    // The move unsettles the board until its cascade ends, and that end starts the timer anew.
    StopHint();
    if (level.limitType == LimitType::Moves) {
        // Stops at 0, so a further move cannot make the limit negative. Timed levels lose nothing
        // for a swap.
        currentLimit = std::max(currentLimit - 1, 0);
        if (gameUi) {
            gameUi->SetLimit(currentLimit);
        }
    }
}

}  // namespace Fondant::Game::Common
