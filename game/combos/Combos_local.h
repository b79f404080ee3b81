#pragma once

// Helpers shared by the combo classes.

#include <algorithm>
#include <functional>
#include <vector>

#include "common/GameBoard.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "engine/Object.h"
#include "tiles/Candy.h"

namespace Fondant::Game::Common::CombosLocal {

inline void PlaceEffect(Core::ObjectPool* pool, Lumo::Vec3 position) {
    Core::FxPool::Place(pool, position);
}

// A row takes every tile as it comes (rows never cross each other).
inline void CollectRow(GameBoard& board, Core::FxPool& fxPool, std::vector<Lumo::Object*>& tilesToExplode,
                       int y) {
    if (y < 0 || y >= board.Height()) {
        return;
    }
    for (int column = 0; column < board.Width(); ++column) {
        if (Lumo::Object* tile = board.GetTile(column, y)) {
            tilesToExplode.push_back(tile);
            PlaceEffect(fxPool.GetStripedExplosionPool(StripeDirection::Horizontal), tile->Position());
        }
    }
}

// A column may cross rows collected before it: those tiles are taken once but still show the
// column's effect.
inline void CollectColumn(GameBoard& board, Core::FxPool& fxPool, std::vector<Lumo::Object*>& tilesToExplode,
                          int x) {
    if (x < 0 || x >= board.Width()) {
        return;
    }
    for (int row = 0; row < board.Height(); ++row) {
        if (Lumo::Object* tile = board.GetTile(x, row)) {
            if (std::find(tilesToExplode.begin(), tilesToExplode.end(), tile) == tilesToExplode.end()) {
                tilesToExplode.push_back(tile);
            }
            PlaceEffect(fxPool.GetStripedExplosionPool(StripeDirection::Vertical), tile->Position());
        }
    }
}

// The tile of a pair that carries component T (the first one when both do), or null.
template <class T>
T* PickCarrying(const Lumo::Weak<Tile>& first, const Lumo::Weak<Tile>& second) {
    if (Tile* tile = first.Get()) {
        if (T* found = tile->GetObject()->GetComponent<T>()) {
            return found;
        }
    }
    if (Tile* tile = second.Get()) {
        return tile->GetObject()->GetComponent<T>();
    }
    return nullptr;
}

// Turns every candy of `color` into a new special made by `make(x, y)` and returns the new
// tiles; they go off later, together.
inline std::vector<Lumo::Object*> ReplaceColor(GameBoard& board, std::vector<Lumo::Object*>& tiles, CandyColor color,
                                               const std::function<Lumo::Object*(int, int)>& make) {
    std::vector<Lumo::Object*> generated;
    const int width = board.Width();
    // From the last cell back, so a new candy is never met again by this loop.
    for (size_t i = tiles.size(); i-- > 0;) {
        const Candy* other = tiles[i] != nullptr ? tiles[i]->GetComponent<Candy>() : nullptr;
        if (other == nullptr || other->color != color) {
            continue;
        }
        board.ExplodeTileNonRecursive(tiles[i]);
        // A candy that refused to go keeps its cell; a new one there would orphan it.
        if (tiles[i] != nullptr) {
            continue;
        }
        if (Lumo::Object* created = make(static_cast<int>(i) % width, static_cast<int>(i) / width)) {
            generated.push_back(created);
        }
    }
    return generated;
}

}  // namespace Fondant::Game::Common::CombosLocal
