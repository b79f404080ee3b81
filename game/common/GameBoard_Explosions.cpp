// How tiles leave the board (with their score, goal counts and effects) and how special
// candies come onto it.

#include <algorithm>
#include <vector>

#include "common/BoardEffects.h"
#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/TilePool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "tiles/Collectable.h"
#include "tiles/Tile.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

namespace {

bool Contains(const std::vector<Lumo::Object*>& list, const Lumo::Object* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

void GameBoard::ExplodeTileRecursive(Lumo::Object* tile, std::vector<Lumo::Object*>& explodedTiles) {
    Tile* component = TileOf(tile);
    if (component == nullptr) {
        return;
    }
    // Every level of the chain keeps what its tile reached at the end of one list, and the
    // levels below it add theirs after it and take them off again.
    const size_t begin = reachedTiles.size();
    component->ExplodeInto(reachedTiles);
    const size_t end = reachedTiles.size();
    explodedTiles.push_back(tile);
    // Depth first: a special candy caught by another fires its own area before the rest of
    // the first one's area is looked at.
    for (size_t i = begin; i < end; ++i) {
        Lumo::Object* other = reachedTiles[i];
        const Tile* otherTile = TileOf(other);
        if (otherTile == nullptr || !otherTile->destructable || Contains(explodedTiles, other)) {
            continue;
        }
        explodedTiles.push_back(other);
        ExplodeTileRecursive(other, explodedTiles);
    }
    reachedTiles.resize(begin);
}

namespace {

// The cell a tile stands in: its own x and y are checked first, so the usual case needs no search.
int CellOf(const GameBoard& board, const Lumo::Object* object, const Tile* tile) {
    if (tile != nullptr && board.GetTile(tile->x, tile->y) == object) {
        return tile->x + tile->y * board.Width();
    }
    return board.IndexOf(object);
}

}  // namespace

namespace {

// Removes every tile of an explosion that still stands in a cell, with its effect, score and
// element and block damage. An entry already gone (exploded earlier, or listed twice by the
// chain) only adds its sound.
void RemoveExploded(GameBoard& board, const std::vector<Lumo::Object*>& exploded, bool countGoals,
                    bool didAnySpecialCandyExplode) {
    int score = 0;
    for (Lumo::Object* entry : exploded) {
        Tile* component = GameBoard::TileOf(entry);
        const int index = CellOf(board, entry, component);
        if (index >= 0) {
            if (board.fxPool != nullptr) {
                component->ShowExplosionFx(*board.fxPool);
            }
            if (countGoals) {
                component->UpdateGameState(board.gameState);
            }
            const int tileScore = board.gameConfig.GetTileScore(*component);
            score += tileScore;
            if (board.effects != nullptr) {
                board.effects->TileCleared(*component, entry->Position(), tileScore);
            }
            board.DestroyElements(entry);
            board.DestroySpecialBlocks(entry, didAnySpecialCandyExplode);
            GameBoard::ReturnToPool(entry);
            board.tiles[static_cast<size_t>(index)] = nullptr;
        }
        Lumo::Audio::PlaySound("CandyMatch");
    }
    board.UpdateScore(score);
    if (board.effects != nullptr) {
        board.effects->GroupCleared();
    }
    if (board.gameUi != nullptr) {
        board.gameUi->UpdateGoals(board.gameState);
    }
}

}  // namespace

void GameBoard::ExplodeTile(Lumo::Object* tile, bool didAnySpecialCandyExplode) {
    ExplodeAndRemove(tile, true, didAnySpecialCandyExplode);
}

// Booster candies score but do not feed the candy goals; elements and blocks still count
// through their own operations.
void GameBoard::ExplodeTileViaBooster(Lumo::Object* tile) {
    ExplodeAndRemove(tile, false, false);
}

void GameBoard::ExplodeAndRemove(Lumo::Object* tile, bool countGoals, bool didAnySpecialCandyExplode) {
    // The board's list serves every explosion; one set off while another is being removed
    // (none is today) gets a list of its own.
    std::vector<Lumo::Object*> ownList;
    std::vector<Lumo::Object*>& exploded = explodedInUse ? ownList : explodedList;
    struct InUse {
        bool& flag;
        bool was;
        ~InUse() { flag = was; }
    } inUse{explodedInUse, explodedInUse};
    explodedInUse = true;
    exploded.clear();
    ExplodeTileRecursive(tile, exploded);
    if (!exploded.empty()) {
        RemoveExploded(*this, exploded, countGoals, didAnySpecialCandyExplode);
    }
    exploded.clear();
}

void GameBoard::ExplodeTileNonRecursive(Lumo::Object* tile) {
    Tile* component = TileOf(tile);
    if (component == nullptr || tile->GetComponent<Collectable>() != nullptr || !component->destructable) {
        return;
    }
    const int index = CellOf(*this, tile, component);
    if (index < 0) {
        return;
    }
    if (fxPool != nullptr) {
        component->ShowExplosionFx(*fxPool);
    }
    component->UpdateGameState(gameState);
    const int tileScore = gameConfig.GetTileScore(*component);
    UpdateScore(tileScore);
    // Single clears of one frame (a booster's, a combination's) show their points together.
    if (effects != nullptr) {
        effects->TileCleared(*component, tile->Position(), tileScore);
    }
    DestroyElements(tile);
    ReturnToPool(tile);
    tiles[static_cast<size_t>(index)] = nullptr;

    // The flag is only ever set during a level, so once it is there the board need not be searched.
    if (!gameState.destroyedAllChocolates) {
        gameState.destroyedAllChocolates = !AnyChocolateLeft();
    }
    if (gameUi != nullptr) {
        gameUi->UpdateGoals(gameState);
    }
    Lumo::Audio::PlaySound("CandyMatch");
}

namespace {

// Takes a special candy from its pool and stands it in the (empty) cell with its spawn effect.
Lumo::Object* PlaceNewTile(GameBoard& board, Core::ObjectPool* pool, int x, int y) {
    if (pool == nullptr || x < 0 || y < 0 || x >= board.Width() || y >= board.Height()) {
        return nullptr;
    }
    Lumo::Object* object = board.TakeTile(pool, x, y);
    const size_t index = static_cast<size_t>(x + y * board.Width());
    if (index < board.tilePositions.size()) {
        object->SetPosition(board.tilePositions[index]);
    }
    board.SetTile(object, x, y);
    board.CreateSpawnParticles(object->Position().XY());
    return object;
}

}  // namespace

Lumo::Object* GameBoard::CreateHorizontalStripedTile(int x, int y, CandyColor color) {
    return PlaceNewTile(
        *this, tilePool ? tilePool->GetStripedCandyPool(StripeDirection::Horizontal, color) : nullptr, x, y);
}

Lumo::Object* GameBoard::CreateVerticalStripedTile(int x, int y, CandyColor color) {
    return PlaceNewTile(
        *this, tilePool ? tilePool->GetStripedCandyPool(StripeDirection::Vertical, color) : nullptr, x, y);
}

Lumo::Object* GameBoard::CreateWrappedTile(int x, int y, CandyColor color) {
    return PlaceNewTile(*this, tilePool ? tilePool->GetWrappedCandyPool(color) : nullptr, x, y);
}

Lumo::Object* GameBoard::CreateColorBomb(int x, int y) {
    return PlaceNewTile(*this, tilePool ? tilePool->colorBombCandyPool : nullptr, x, y);
}

void GameBoard::CreateSpawnParticles(Lumo::Vec2 position) {
    Lumo::Object* effect =
        fxPool ? Core::FxPool::Place(fxPool->spawnParticlesPool, {position.x, position.y, 0}) : nullptr;
    if (effect == nullptr) {
        return;
    }
    effect->ForEachComponentInChildren<Lumo::ParticleSystem>(
        [](Lumo::ParticleSystem* particles) { particles->Play(); });
}

void GameBoard::ExplodeGeneratedTiles(std::vector<Lumo::Object*> genTiles) {
    StartRoutine(ExplodeGeneratedTilesAsync(std::move(genTiles)));
}

Lumo::Routine GameBoard::ExplodeGeneratedTilesAsync(std::vector<Lumo::Object*> genTiles) {
    // The board is not at rest until the new candies have fired and the fall after them has
    // ended: a swap in the meantime would move tiles that are about to explode and run two
    // falls at once. The settle routine started below clears the lock when the board is stable.
    inputLocked = true;
    co_await Lumo::WaitForSeconds{1.5f};
    for (Lumo::Object* tile : genTiles) {
        ExplodeTile(tile, false);
    }
    StartRoutine(ApplyGravityAsync(0.5f));
}

}  // namespace Fondant::Game::Common
