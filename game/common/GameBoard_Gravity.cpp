// The settle routine: fall, refill, wait, resolve again until the board is stable.
#include <cstdint>
#include <vector>

#include "common/GameBoard.h"
#include "core/TilePool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "scenes/GameScene.h"
#include "tiles/Candy.h"
#include "tiles/ColorBomb.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

namespace {

constexpr float FallSeconds = 0.5f;
constexpr float SettleSeconds = 1.0f;

// "CandyFalling" plays once per fall pass. Passes are numbered, and every fall lasts the same
// time from the moment its pass starts, so all falls of a pass end before any of a later pass:
// the last pass that played is enough to tell. The fall's callback then holds no more than
// the tile, its drop and its pass, and fits in the callback without an allocation.
uint32_t fallPasses = 0;
uint32_t soundedPass = 0;

// Which cells of a pass are blocks and holes; a hole is looked up the first time the pass
// asks about the cell (only empty cells are asked).
constexpr uint8_t BlockCell = 1, HoleCell = 2, HoleKnown = 4;

void FireFalling(Lumo::Object* object) {
    if (!object->ActiveInHierarchy()) {
        return;
    }
    if (auto* animator = object->GetComponent<Lumo::Animator>()) {
        animator->SetTrigger("Falling");
    }
}

}  // namespace

void GameBoard::ApplyGravity() {
    StartRoutine(ApplyGravityAsync(0));
}

Lumo::Routine GameBoard::ApplyGravityAsync(float delay) {
    StopHint();
    inputLocked = true;
    co_await Lumo::WaitForSeconds{delay};

    ApplyGravityInternal();
    DetectPossibleSwapsInto(possibleSwaps);
    co_await Lumo::WaitForSeconds{SettleSeconds};

    bool handedOver = false;
    if (currentlyAwarding) {
        if (gameScene) {
            gameScene->CheckEndGame();
        }
    } else if (HandleMatches(false)) {
        handedOver = true;
    } else {
        StopHint();
        ExpandChocolate();
        inputLocked = false;
        explodedChocolate = false;
        suggestedMatchRoutine = StartRoutine(HighlightRandomMatchAsync());
    }
    // When the matches have started the next pass, that pass also fills the cells of the
    // collectables taken here; a fall of our own beside it would run two passes at once, and
    // whichever ended first would free input in the middle of the other.
    if (CheckCollectables() && !handedOver) {
        ApplyGravity();
        handedOver = true;
    }
    // Goals are judged once the move is resolved: a later pass of this cascade may still
    // complete them, so only the last pass runs the check.
    if (gameScene && !handedOver) {
        gameScene->CheckEndGame();
    }
}

void GameBoard::ApplyGravityInternal() {
    const int width = level.width;
    const int height = level.height;
    // Blocks stay where they are and nothing that falls or is made here is one, so which cells
    // hold a block is read once; so is which are holes.
    std::vector<uint8_t>& cells = gravityCells;
    cells.assign(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i] && KindOf(tiles[i]).Is(TileKind::Block)) {
            cells[i] = BlockCell;
        }
    }
    const auto IsBlock = [&cells, width](int x, int y) {
        return (cells[static_cast<size_t>(x + y * width)] & BlockCell) != 0;
    };
    const auto IsHoleCell = [this, &cells, width](int x, int y) {
        uint8_t& cell = cells[static_cast<size_t>(x + y * width)];
        if ((cell & HoleKnown) == 0) {
            cell |= HoleKnown | (IsHole(x, y) ? HoleCell : 0);
        }
        return (cell & HoleCell) != 0;
    };
    const uint32_t pass = ++fallPasses;

    for (int x = 0; x < width; ++x) {
        for (int y = height - 1; y >= 0; --y) {
            Lumo::Object* tile = tiles[static_cast<size_t>(x + y * width)];
            if (!tile || IsBlock(x, y)) {
                continue;
            }
            int target = -1;
            for (int r = y; r < height; ++r) {
                const Lumo::Object* cell = tiles[static_cast<size_t>(x + r * width)];
                if (IsBlock(x, r)) {
                    break;
                }
                if (!cell && !IsHoleCell(x, r)) {
                    target = r;
                }
            }
            if (target < 0) {
                continue;
            }
            const int n = target - y;
            const size_t targetIndex = static_cast<size_t>(x + target * width);
            tiles[targetIndex] = tile;
            tiles[static_cast<size_t>(x + y * width)] = nullptr;
            Lumo::Tween::Move(tile, tilePositions[targetIndex], FallSeconds, Lumo::Ease::InQuad)
                .OnComplete([tile, n, pass] {
                    if (Tile* moved = TileOf(tile)) {
                        moved->y += n;
                    }
                    if (tile->ActiveInHierarchy() && tile->GetComponent<Lumo::Animator>()) {
                        FireFalling(tile);
                        if (static_cast<int32_t>(pass - soundedPass) > 0) {
                            soundedPass = pass;
                            Lumo::Audio::PlaySound("CandyFalling");
                        }
                    }
                });
        }
    }

    for (int x = 0; x < width; ++x) {
        int k = 0;
        for (int y = 0; y < height; ++y) {
            const Lumo::Object* cell = tiles[static_cast<size_t>(x + y * width)];
            if (IsBlock(x, y)) {
                break;
            }
            if (!cell && !IsHoleCell(x, y)) {
                ++k;
            }
        }
        if (k == 0) {
            continue;
        }
        const Lumo::Vec3 top = tilePositions[static_cast<size_t>(x)];
        for (int y = 0; y < height; ++y) {
            const size_t index = static_cast<size_t>(x + y * width);
            const Lumo::Object* cell = tiles[index];
            if (IsBlock(x, y)) {
                break;
            }
            if (cell || IsHoleCell(x, y)) {
                continue;
            }
            Lumo::Object* tile = CreateTile(x, y, true);
            if (!tile) {
                continue;
            }
            tile->SetPosition({top.x, top.y + tileH * static_cast<float>(k), top.z});
            Lumo::Tween::Move(tile, tilePositions[index], FallSeconds, Lumo::Ease::InQuad).OnComplete([tile] {
                FireFalling(tile);
            });
            tiles[index] = tile;
            --k;
        }
    }
}

Lumo::Object* GameBoard::CreateTile(int x, int y, bool runtime) {
    if (!tilePool) {
        return nullptr;
    }
    // The board's own list: a refill takes no memory once it has grown to the level's colours.
    std::vector<CandyColor>& candidates = refillColours;
    candidates.assign(level.availableColors.begin(), level.availableColors.end());
    // The colour of a plain, striped or wrapped candy; -1 for anything else or nothing.
    const auto colorAt = [this](int cx, int cy) { return KindOf(GetTile(cx, cy)).color; };
    const auto exclude = [&candidates](int first, int second) {
        if (first >= 0 && first == second) {
            std::erase(candidates, static_cast<CandyColor>(first));
        }
    };
    exclude(colorAt(x - 1, y), colorAt(x - 2, y));
    exclude(colorAt(x, y - 1), colorAt(x, y - 2));

    if (runtime && !eligibleCollectables.empty()) {
        const int roll = Lumo::Random::Range(0, 100);
        if (roll <= level.collectableChance) {
            const int i = Lumo::Random::Range(0, static_cast<int>(eligibleCollectables.size()));
            Core::ObjectPool* pool =
                tilePool->GetCollectablePool(eligibleCollectables[static_cast<size_t>(i)]);
            eligibleCollectables.erase(eligibleCollectables.begin() + i);
            return TakeTile(pool, x, y);
        }
    }

    // With two colours both exclusions can empty the list; any available colour will do then.
    if (candidates.empty()) {
        candidates.assign(level.availableColors.begin(), level.availableColors.end());
    }
    if (candidates.empty()) {
        return nullptr;
    }
    const int pick = Lumo::Random::Range(0, static_cast<int>(candidates.size()));
    return TakeTile(tilePool->GetCandyPool(candidates[static_cast<size_t>(pick)]), x, y);
}

CandyColor GameBoard::GetRandomCandyColor() const {
    if (level.availableColors.empty()) {
        return CandyColor::Blue;
    }
    const int pick = Lumo::Random::Range(0, static_cast<int>(level.availableColors.size()));
    return level.availableColors[static_cast<size_t>(pick)];
}

bool GameBoard::IsNormalCandy(const Lumo::Object* tile) {
    return tile && tile->GetComponent<Candy>() && !tile->GetComponent<StripedCandy>() &&
           !tile->GetComponent<WrappedCandy>();
}

bool GameBoard::IsSpecialCandy(const Lumo::Object* tile) {
    return tile && (tile->GetComponent<StripedCandy>() || tile->GetComponent<WrappedCandy>() ||
                    tile->GetComponent<ColorBomb>());
}

}  // namespace Fondant::Game::Common
