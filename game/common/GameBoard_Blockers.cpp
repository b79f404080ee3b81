// Elements under the tiles, special blocks (marshmallow, chocolate, unbreakable) and the
// collectables that leave at the bottom.
#include <utility>

#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/TilePool.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/Marshmallow.h"
#include "tiles/SpecialBlock.h"
#include "tiles/Unbreakable.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

namespace {

// Clears blockers and collects goal items, keeping three things in step: the level cell's element
// type, the per-cell object lists and the goal counts in gameState. Elements go from the cell a
// tile stands on, while special blocks go from that tile and its four neighbours. Both removals
// count the goal, add the score, play an effect and give the object back to its pool. Destroying a
// chocolate sets explodedChocolate, which makes ExpandChocolate skip its spread. CheckCollectables
// empties cells without refilling them and reports that through its result.
void PlaceEffect(Core::ObjectPool* pool, Lumo::Vec3 position) {
    Core::FxPool::Place(pool, position);
}

}  // namespace

// Works from the tile's own x and y, not from its place in the board list. One call removes one
// layer, so Syrup2 takes two calls to clear: first to Syrup1, then to None.
void GameBoard::DestroyElements(Lumo::Object* tile) {
    const Tile* placed = TileOf(tile);
    if (!placed) {
        return;
    }
    const int i = placed->x + placed->y * level.width;
    // Each coordinate is checked by itself because a bad x can still give a valid index: on a
    // board 9 wide, x = -1, y = 1 gives 8, the last cell of row 0.
    if (placed->x < 0 || placed->x >= level.width || placed->y < 0 || placed->y >= level.height) {
        return;
    }
    LevelTile* cell = LevelCellAt(i);
    if (!cell) {
        return;
    }
    const size_t at = static_cast<size_t>(i);
    // Kept because the branches overwrite elementType; the goal, score and effect below belong to
    // the layer that was removed.
    const ElementType before = cell->elementType;
    // Doubles as the sign that a layer was removed: while it is null, nothing is counted or
    // played.
    const char* sound = nullptr;
    if (cell->elementType == ElementType::Honey) {
        ReturnToPool(honeys[at]);
        cell->elementType = ElementType::None;
        honeys[at] = nullptr;
        sound = "Honey";
    } else if (cell->elementType == ElementType::Syrup1) {
        ReturnToPool(syrups1[at]);
        cell->elementType = ElementType::None;
        syrups1[at] = nullptr;
        sound = "Syrup";
    } else if (cell->elementType == ElementType::Syrup2) {
        Lumo::Object* oneLayer =
            tilePool && tilePool->syrup1Pool ? tilePool->syrup1Pool->GetObject() : nullptr;
        if (oneLayer) {
            // The position is read before the old layer goes back to its pool and its entry is
            // cleared.
            oneLayer->SetPosition(syrups2[at] ? syrups2[at]->Position() : tilePositions[at]);
            if (auto* sprite = oneLayer->GetComponent<Lumo::SpriteRenderer>()) {
                sprite->sortingOrder = -1;
            }
        }
        ReturnToPool(syrups2[at]);
        cell->elementType = ElementType::Syrup1;
        syrups2[at] = nullptr;
        syrups1[at] = oneLayer;
        sound = "Syrup";
    } else if (cell->elementType == ElementType::Ice) {
        ReturnToPool(ices[at]);
        cell->elementType = ElementType::None;
        ices[at] = nullptr;
        sound = "Ice";
    }
    if (!sound) {
        return;
    }
    gameState.AddElement(before);
    UpdateScore(gameConfig.GetElementScore(before));
    if (fxPool) {
        PlaceEffect(fxPool->GetElementExplosion(before), tilePositions[at]);
    }
    Lumo::Audio::PlaySound(sound);
}

// Does nothing when a special candy took part in the explosion. Otherwise a tile at (3, 2) hits
// (2, 2), (4, 2), (3, 3) and (3, 1), then itself.
void GameBoard::DestroySpecialBlocks(Lumo::Object* tile, bool didAnySpecialCandyExplode) {
    if (didAnySpecialCandyExplode) {
        return;
    }
    const Tile* placed = TileOf(tile);
    if (!placed) {
        return;
    }
    const int x = placed->x;
    const int y = placed->y;
    DestroySpecialBlocksInternal(GetTile(x - 1, y));
    DestroySpecialBlocksInternal(GetTile(x + 1, y));
    DestroySpecialBlocksInternal(GetTile(x, y + 1));
    DestroySpecialBlocksInternal(GetTile(x, y - 1));
    DestroySpecialBlocksInternal(tile);

    // Chocolate only grows from chocolate: once the last is gone the board need not be searched.
    if (!gameState.destroyedAllChocolates && !AnyChocolateLeft()) {
        gameState.destroyedAllChocolates = true;
    }
}

void GameBoard::DestroySpecialBlocksInternal(Lumo::Object* tile) {
    // Every exploded tile asks about its four neighbours; most of them are candies, which the
    // board's kinds tell without a component search.
    if (!tile || !KindOf(tile).Is(TileKind::Block)) {
        return;
    }
    const SpecialBlock* block = tile->GetComponent<SpecialBlock>();
    if (!block || !block->destructable) {
        return;
    }
    // The cell is found by identity, and a block not standing on the board earns no goal or score.
    const int index = IndexOf(tile);
    if (index >= 0) {
        gameState.AddSpecialBlock(block->type);
        UpdateScore(gameConfig.GetTileScore(*block));
        if (fxPool) {
            PlaceEffect(fxPool->GetSpecialBlockExplosion(block->type), tile->Position());
        }
        ReturnToPool(tile);
        // Clearing the cell keeps a second exploding neighbour from counting the same block again.
        tiles[static_cast<size_t>(index)] = nullptr;
    }
    // The object can still be asked after its return, since pooled tiles live as long as the
    // scene.
    if (tile->GetComponent<Chocolate>()) {
        explodedChocolate = true;
        Lumo::Audio::PlaySound("Chocolate");
    } else if (tile->GetComponent<Marshmallow>()) {
        Lumo::Audio::PlaySound("Marshmallow");
    }
}

// Adds at most one chocolate per call. The shuffle picks which chocolate spreads, but its
// neighbours are tried in a fixed order: left, right, below, above. A chocolate with no tile to
// take passes the turn to the next.
void GameBoard::ExpandChocolate() {
    if (explodedChocolate) {
        return;
    }
    std::vector<Lumo::Object*> chocolates;
    for (Lumo::Object* cell : tiles) {
        if (cell && KindOf(cell).Is(TileKind::Chocolate)) {
            chocolates.push_back(cell);
        }
    }
    if (chocolates.empty()) {
        return;
    }
    // Fisher-Yates on the game's one seedable generator, so a run replays from its seed.
    for (int i = static_cast<int>(chocolates.size()) - 1; i > 0; --i) {
        // j must stay within 0 to i: with three chocolates the draws are from 0 to 2, then from 0
        // to 1.
        const int j = Lumo::Random::Range(0, i + 1);
        std::swap(chocolates[static_cast<size_t>(i)], chocolates[static_cast<size_t>(j)]);
    }
    for (Lumo::Object* chocolate : chocolates) {
        const Tile* spreader = TileOf(chocolate);
        const int x = spreader->x;
        const int y = spreader->y;
        const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : neighbours) {
            Lumo::Object* victim = GetTile(n[0], n[1]);
            if (!victim || victim->GetComponent<SpecialBlock>()) {
                continue;
            }
            const Tile* taken = TileOf(victim);
            const int vx = taken ? taken->x : n[0];
            const int vy = taken ? taken->y : n[1];
            // The new chocolate overwrites the victim's entry in tiles, so the victim must be
            // returned to its pool here.
            CreateChocolate(vx, vy);
            ReturnToPool(victim);
            Lumo::Audio::PlaySound("ChocolateExpand");
            // The swap list holds tile pointers, and the victim may be among them, so it is
            // rebuilt at once.
            DetectPossibleSwapsInto(possibleSwaps);
            return;
        }
    }
}

// Stores the new tile over whatever the cell held without returning the old occupant; that is left
// to the caller. Null means the board was not changed.
Lumo::Object* GameBoard::CreateChocolate(int x, int y) {
    if (!tilePool || x < 0 || y < 0 || x >= level.width || y >= level.height) {
        return nullptr;
    }
    Lumo::Object* chocolate = TakeTile(tilePool->chocolatePool, x, y);
    if (!chocolate) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x + y * level.width);
    chocolate->SetPosition(tilePositions[index]);
    tiles[index] = chocolate;
    CreateSpawnParticles(chocolate->Position().XY());
    return chocolate;
}

// Takes at most one collectable per column, the lowest tile once empty cells and unbreakable
// blocks are skipped. With an unbreakable at the bottom, a collectable right above it leaves; with
// a candy there, it stays.
bool GameBoard::CheckCollectables() {
    std::vector<Lumo::Object*> taken;
    for (int x = 0; x < level.width; ++x) {
        for (int y = level.height - 1; y >= 0; --y) {
            const size_t index = static_cast<size_t>(x + y * level.width);
            Lumo::Object* cell = index < tiles.size() ? tiles[index] : nullptr;
            if (!cell || KindOf(cell).Is(TileKind::Unbreakable)) {
                continue;
            }
            if (KindOf(cell).Is(TileKind::Collectable)) {
                taken.push_back(cell);
                tiles[index] = nullptr;
            }
            // The first tile that is neither empty nor unbreakable settles the column, whether or
            // not it was taken.
            break;
        }
    }
    if (taken.empty()) {
        return false;
    }
    // Score, effect and explosion come before the return to the pool, while the object still
    // stands at its old place.
    for (Lumo::Object* object : taken) {
        auto* collectable = object->GetComponent<Collectable>();
        gameState.AddCollectable(collectable->type);
        UpdateScore(gameConfig.GetTileScore(*collectable));
        if (fxPool) {
            PlaceEffect(fxPool->collectableExplosionPool, object->Position());
        }
        Lumo::Audio::PlaySound("Collectable");
        collectable->Explode();
        ReturnToPool(object);
    }
    if (gameUi) {
        gameUi->UpdateGoals(gameState);
    }
    return true;
}

}  // namespace Fondant::Game::Common
