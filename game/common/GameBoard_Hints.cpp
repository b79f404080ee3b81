// The idle hint: one usable move (or a colour bomb next to a candy) is shown after a quiet
// spell on a settled board; a board with neither is dealt new plain candies.
#include <algorithm>

#include "common/GameBoard.h"
#include "common/GameplayConstants.h"
#include "common/LevelTile.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "popups/RegenLevelPopup.h"
#include "scenes/GameScene.h"
#include "tiles/Candy.h"
#include "tiles/ColorBomb.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/Tile.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

namespace {

constexpr float RegenerateDelaySeconds = 2.0f;
constexpr int MaxDeals = 20;

void ShowHint(Lumo::Object* tile) {
    if (!tile || !tile->ActiveInHierarchy()) {
        return;
    }
    if (auto* animator = tile->GetComponent<Lumo::Animator>()) {
        animator->SetTrigger("SuggestedMatch");
    }
}

bool IsAlive(const Lumo::Object* tile) {
    return tile && !tile->IsDestroyed() && tile->ActiveInHierarchy();
}

}  // namespace

Lumo::Routine GameBoard::HighlightRandomMatchAsync() {
    co_await Lumo::WaitForSeconds{GameplayConstants::TimeBetweenRandomMatchSuggestions};
    // An invalid swap may still be going there and back, or a popup (the pause menu, the
    // shop) may stand over the board: the hint waits for the player to be back at play.
    const auto atPlay = [this] { return IsSettled() && !(gameScene && gameScene->HasOpenPopup()); };
    if (!atPlay()) {
        co_await Lumo::WaitUntil{atPlay};
    }
    HighlightRandomMatch();
}

void GameBoard::StopHint() {
    ClearSuggestedMatch();
    if (suggestedMatchRoutine) {
        StopRoutine(suggestedMatchRoutine);
        suggestedMatchRoutine = {};
    }
}

std::vector<GameBoard::Swap> GameBoard::UsableSwaps() const {
    // The player may not move a candy off ice or a special block, so such swaps are no move.
    const auto usable = [this](const Lumo::Object* object) {
        const Tile* tile = TileOf(object);
        if (!tile) {
            return false;
        }
        const LevelTile* cell = level.TileAt(tile->x, tile->y);
        return !(cell && cell->elementType == ElementType::Ice) && !object->GetComponent<SpecialBlock>();
    };
    std::vector<Swap> swaps;
    for (const Swap& swap : possibleSwaps) {
        if (usable(swap.tileA) && usable(swap.tileB)) {
            swaps.push_back(swap);
        }
    }
    return swaps;
}

bool GameBoard::FindComboSwap(Lumo::Object*& first, Lumo::Object*& second, bool withColourBombs) const {
    if (!comboDetector) {
        return false;
    }
    const int width = level.width;
    const int cells = width * level.height;
    const auto fits = [&](const Lumo::Object* tile) {
        return tile && Pickable(tile) && (withColourBombs || !tile->GetComponent<ColorBomb>());
    };
    for (int index = 0; index < cells; ++index) {
        Lumo::Object* tile = tiles[static_cast<size_t>(index)];
        if (!fits(tile)) {
            continue;
        }
        const int right = index % width + 1 < width ? index + 1 : -1;
        const int below = index + width < cells ? index + width : -1;
        for (const int other : {right, below}) {
            Lumo::Object* neighbour = other >= 0 ? tiles[static_cast<size_t>(other)] : nullptr;
            if (fits(neighbour) && comboDetector->GetCombo(TileOf(neighbour), TileOf(tile))) {
                first = tile;
                second = neighbour;
                return true;
            }
        }
    }
    return false;
}

bool GameBoard::HasMoveLeft() const {
    Lumo::Object* first = nullptr;
    Lumo::Object* second = nullptr;
    return !UsableSwaps().empty() || FindComboSwap(first, second, true);
}

void GameBoard::HighlightRandomMatch() {
    // The swap list of a board in motion is stale: judged now, it would deal new candies
    // over tiles that are still falling.
    if (currentlyAwarding || !IsSettled()) {
        return;
    }
    ClearSuggestedMatch();

    const std::vector<Swap> swaps = UsableSwaps();
    if (!swaps.empty()) {
        const Swap& swap = swaps[static_cast<size_t>(Lumo::Random::Range(0, static_cast<int>(swaps.size())))];
        const int first = IndexOf(swap.tileA);
        const int second = IndexOf(swap.tileB);
        if (IsAlive(swap.tileA) && IsAlive(swap.tileB) && first >= 0 && second >= 0) {
            const int a = first % level.width;
            const int b = first / level.width;
            const int c = second % level.width;
            const int d = second / level.width;
            SetTile(swap.tileA, c, d);
            SetTile(swap.tileB, a, b);
            if (HasMatch(c, d)) {
                suggestedMatch = GetTilesToHighlight(swap.tileA, c, d);
            } else if (HasMatch(a, b)) {
                suggestedMatch = GetTilesToHighlight(swap.tileB, a, b);
            }
            for (Lumo::Object* tile : suggestedMatch) {
                ShowHint(tile);
            }
            SetTile(swap.tileA, a, b);
            SetTile(swap.tileB, c, d);
        }
        return;
    }

    // No usable swap: a colour bomb beside a candy can always be played.
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            Lumo::Object* bomb = GetTile(x, y);
            if (!bomb || !bomb->GetComponent<ColorBomb>()) {
                continue;
            }
            const LevelTile* cell = level.TileAt(x, y);
            if (cell && cell->elementType != ElementType::None) {
                continue;
            }
            for (const auto& offset : offsets) {
                Lumo::Object* candy = GetTile(x + offset[0], y + offset[1]);
                if (candy && candy->GetComponent<Candy>()) {
                    suggestedMatch.push_back(bomb);
                    suggestedMatch.push_back(candy);
                    ShowHint(bomb);
                    ShowHint(candy);
                    return;
                }
            }
        }
    }

    // Two striped or wrapped candies side by side are a move too: a combo needs no line.
    Lumo::Object* first = nullptr;
    Lumo::Object* second = nullptr;
    if (FindComboSwap(first, second, false)) {
        suggestedMatch = {first, second};
        ShowHint(first);
        ShowHint(second);
        return;
    }

    if (gameScene) {
        gameScene->OpenPopup(Popups::RegenLevelPopup::Name, {}, true);
    }
    StartRoutine(RegenerateLevel());
}

std::vector<Lumo::Object*> GameBoard::GetTilesToHighlight(Lumo::Object* tile, int x, int y) {
    std::vector<Lumo::Object*> tiles{tile};
    const Candy* candy = tile ? tile->GetComponent<Candy>() : nullptr;
    if (!candy) {
        return tiles;
    }
    const auto sameColour = [candy](const Lumo::Object* other) {
        const Candy* otherCandy = other ? other->GetComponent<Candy>() : nullptr;
        return otherCandy && otherCandy->color == candy->color;
    };
    const auto walk = [&](int stepX, int stepY) {
        for (int cx = x + stepX, cy = y + stepY;; cx += stepX, cy += stepY) {
            Lumo::Object* other = GetTile(cx, cy);
            if (!sameColour(other)) {
                break;
            }
            tiles.push_back(other);
        }
    };
    if (HasHorizontalMatch(x, y)) {
        walk(-1, 0);
        walk(1, 0);
    } else if (HasVerticalMatch(x, y)) {
        walk(0, -1);
        walk(0, 1);
    }
    return tiles;
}

void GameBoard::ClearSuggestedMatch() {
    for (Lumo::Object* tile : suggestedMatch) {
        if (tile && tile->ActiveInHierarchy()) {
            if (auto* animator = tile->GetComponent<Lumo::Animator>()) {
                animator->SetTrigger("Reset");
            }
        }
    }
    suggestedMatch.clear();
}

void GameBoard::DealPlainCandies() {
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            Lumo::Object* old = GetTile(x, y);
            if (!old || !old->GetComponent<Candy>() || old->GetComponent<StripedCandy>() ||
                old->GetComponent<WrappedCandy>()) {
                continue;
            }
            Lumo::Object* fresh = CreateTile(x, y, false);
            if (!fresh) {
                continue;
            }
            // At the cell itself: the old candy may have been nudged by an animation.
            fresh->SetPosition(tilePositions[static_cast<size_t>(x + y * level.width)]);
            ReturnToPool(old);
            SetTile(fresh, x, y);
        }
    }
}

Lumo::Routine GameBoard::RegenerateLevel() {
    co_await Lumo::WaitForSeconds{RegenerateDelaySeconds};
    if (!IsSettled()) {
        co_await Lumo::WaitUntil{SettledBoard()};
    }
    // A deal may leave no move either; a few more nearly always find one. A board that none
    // of them can give a move (chocolate has closed the refill and the candies are few) would
    // keep the player dealing forever: the level ends there instead.
    for (int deal = 0; deal < MaxDeals; ++deal) {
        DealPlainCandies();
        DetectPossibleSwapsInto(possibleSwaps);
        if (HasMoveLeft()) {
            suggestedMatchRoutine = StartRoutine(HighlightRandomMatchAsync());
            co_return;
        }
    }
    if (gameScene) {
        gameScene->EndWithNoMovesLeft();
    }
}

}  // namespace Fondant::Game::Common
