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
    // An invalid swap may still be going there and back.
    if (!IsSettled()) {
        co_await Lumo::WaitUntil{[this] { return IsSettled(); }};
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

void GameBoard::HighlightRandomMatch() {
    // The swap list of a board in motion is stale: judged now, it would deal new candies
    // over tiles that are still falling.
    if (currentlyAwarding || !IsSettled()) {
        return;
    }
    ClearSuggestedMatch();

    const auto hasElement = [this](int x, int y, ElementType element) {
        const LevelTile* cell = level.TileAt(x, y);
        return cell && cell->elementType == element;
    };
    // The player may not move a candy off ice or a special block, so such swaps are no hint.
    const auto usable = [&](const Lumo::Object* object) {
        const Tile* tile = TileOf(object);
        if (!tile) {
            return false;
        }
        return !hasElement(tile->x, tile->y, ElementType::Ice) && !object->GetComponent<SpecialBlock>();
    };
    std::vector<Swap> swaps;
    for (const Swap& swap : possibleSwaps) {
        if (usable(swap.tileA) && usable(swap.tileB)) {
            swaps.push_back(swap);
        }
    }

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

Lumo::Routine GameBoard::RegenerateLevel() {
    co_await Lumo::WaitForSeconds{RegenerateDelaySeconds};
    if (!IsSettled()) {
        co_await Lumo::WaitUntil{[this] { return IsSettled(); }};
    }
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
    possibleSwaps = DetectPossibleSwaps();
    suggestedMatchRoutine = StartRoutine(HighlightRandomMatchAsync());
}

}  // namespace Fondant::Game::Common
