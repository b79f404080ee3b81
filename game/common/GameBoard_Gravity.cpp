// The settle routine: fall, refill, wait, resolve again until the board is stable.
#include <memory>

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
    // hold a block is read once.
    std::vector<bool> blocks(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        blocks[i] = tiles[i] && KindOf(tiles[i]).Is(TileKind::Block);
    }
    const auto IsBlock = [&blocks, width](int x, int y) {
        return blocks[static_cast<size_t>(x + y * width)];
    };
    auto fallingSoundPlayed = std::make_shared<bool>(false);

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
                if (!cell && !IsHole(x, r)) {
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
                .OnComplete([tile, n, fallingSoundPlayed] {
                    if (Tile* moved = TileOf(tile)) {
                        moved->y += n;
                    }
                    if (tile->ActiveInHierarchy() && tile->GetComponent<Lumo::Animator>()) {
                        FireFalling(tile);
                        if (!*fallingSoundPlayed) {
                            *fallingSoundPlayed = true;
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
            if (!cell && !IsHole(x, y)) {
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
            if (cell || IsHole(x, y)) {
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
    std::vector<CandyColor> candidates = level.availableColors;
    const auto colorAt = [this](int cx, int cy) -> const Candy* {
        const Lumo::Object* object = GetTile(cx, cy);
        return object ? object->GetComponent<Candy>() : nullptr;
    };
    const auto exclude = [&candidates](const Candy* first, const Candy* second) {
        if (first && second && first->color == second->color) {
            std::erase(candidates, first->color);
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
        candidates = level.availableColors;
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
