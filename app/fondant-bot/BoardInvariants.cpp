/*
 * Looks over a live board without changing it and words each breach it finds as one text.
 * CheckStableBoard walks the cells, collecting each object with its cell index in `placed`, then
 * searches that list for objects standing twice, and last holds it against the tile pools to find
 * active copies that are missing from the board. The later steps lean on the order of `placed`:
 * cell order at first, sorted by object once a repeat or a count mismatch calls for it.
 * CheckCounters works from the limit, score and goal counters alone.
 */
#include "BoardInvariants.h"

#include <algorithm>
#include <cstdint>

#include "common/GameBoard.h"
#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "core/TilePool.h"
#include "engine/Object.h"
#include "tiles/Tile.h"

namespace Fondant::Bot {

using Fondant::Core::ObjectPool;
using Fondant::Game::Common::GameBoard;

namespace {

// Cells are numbered row by row: on a board 9 wide, index 21 is "(3,2)".
std::string Cell(int index, int width) {
    return "(" + std::to_string(index % width) + "," + std::to_string(index / width) + ")";
}

// The pools whose copies are tiles: they must all be on the board while active. Elements and
// backgrounds are not tiles, effects come and go on their own.
std::vector<ObjectPool*> TilePools(const Core::TilePool& pools) {
    std::vector<ObjectPool*> result;
    for (const auto* list :
         {&pools.candyPools, &pools.horizontalStripedCandyPools, &pools.verticalStripedCandyPools,
          &pools.wrappedCandyPools, &pools.specialBlockPools, &pools.collectablePools}) {
        result.insert(result.end(), list->begin(), list->end());
    }
    result.push_back(pools.colorBombCandyPool);
    // Unset pools are dropped here, so the callers can use each pointer without a test.
    std::erase(result, nullptr);
    return result;
}

template <class Map>
void NegativeEntries(const Map& counts, const char* what, std::vector<std::string>& problems) {
    for (const auto& [key, value] : counts) {
        // Zero is fine. The key is printed as its number, so a message reads like "negative
        // counter: blocks of type 1 is -2".
        if (value < 0) {
            problems.push_back(std::string("negative counter: ") + what + " " +
                               std::to_string(static_cast<int>(key)) + " is " + std::to_string(value));
        }
    }
}

// Whether an object stands in more than one cell: an open-addressed set of the objects.
bool HasRepeat(const std::vector<std::pair<const Lumo::Object*, int>>& placed) {
    // The size is a power of two, so `size - 1` works as a mask, and at least twice the number of
    // objects, so a free slot always ends the probing. For 81 objects it grows from 64 over 128 to
    // 256.
    size_t size = 64;
    while (size < placed.size() * 2) {
        size *= 2;
    }
    // Kept between calls to save the allocation; assign empties it each time, so nothing carries
    // over from an earlier board.
    thread_local std::vector<const Lumo::Object*> slots;
    slots.assign(size, nullptr);
    for (const auto& [object, cell] : placed) {
        // Low address bits vary little between aligned objects, so they are shifted out. The
        // multiplication comes before the last shift, which takes the well-mixed upper half of the
        // product.
        size_t slot = (reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 32;
        while (true) {
            slot &= size - 1;
            if (!slots[slot]) {
                slots[slot] = object;
                break;
            }
            if (slots[slot] == object) {
                return true;
            }
            ++slot;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> BoardInvariants::CheckStableBoard(const GameBoard& board) {
    std::vector<std::string> problems;
    const int width = board.Width();
    const int cells = width * board.Height();
    // Must come before the walk: it keeps the modulo and division by `width` defined and the
    // indexing inside `tiles`.
    if (width <= 0 || board.tiles.size() < static_cast<size_t>(cells)) {
        problems.push_back("the board has no cells");
        return problems;
    }

    std::vector<std::pair<const Lumo::Object*, int>> placed;
    placed.reserve(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        const Lumo::Object* object = board.tiles[static_cast<size_t>(i)];
        if (!object) {
            continue;
        }
        placed.emplace_back(object, i);
        const auto* tile = GameBoard::TileOf(object);
        if (!tile) {
            problems.push_back("object '" + object->Name() + "' in cell " + Cell(i, width) +
                               " is not a tile");
        } else if (tile->x != i % width || tile->y != i / width) {
            problems.push_back("tile '" + object->Name() + "' in cell " + Cell(i, width) +
                               " says it is at (" + std::to_string(tile->x) + "," + std::to_string(tile->y) +
                               ")");
        }
        if (!object->ActiveSelf() || object->IsDestroyed()) {
            problems.push_back("tile '" + object->Name() + "' in cell " + Cell(i, width) +
                               " is inactive or destroyed");
        }
    }
    // Sorted, a tile standing in two cells shows as two neighbours; a sound board has none, and
    // a set of the objects tells that cheaper than the sort.
    if (HasRepeat(placed)) {
        std::sort(placed.begin(), placed.end());
    }
    // Pairs sort by object, then by cell, so a tile in three cells gives two messages. Unsorted,
    // the list has no repeats and this loop finds nothing.
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i].first == placed[i - 1].first) {
            problems.push_back("tile '" + placed[i].first->Name() + "' stands in two cells " +
                               Cell(placed[i - 1].second, width) + " and " + Cell(placed[i].second, width));
        }
    }

    if (board.tilePool) {
        // Every copy out of a tile pool standing in a cell of its own is all there can be, and
        // is told from the counts alone; otherwise the copies are looked at one by one.
        const std::vector<ObjectPool*> pools = TilePools(*board.tilePool);
        size_t out = 0;
        for (const ObjectPool* pool : pools) {
            out += pool->CopiesOut();
        }
        size_t placedOut = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            // A tile in several cells counts once; the list is already sorted if there is such a
            // tile, so comparing with the neighbour is enough.
            if (i > 0 && placed[i].first == placed[i - 1].first) {
                continue;
            }
            const auto* mark = placed[i].first->GetComponent<Core::PooledObject>();
            if (mark && !mark->waiting && std::find(pools.begin(), pools.end(), mark->pool) != pools.end()) {
                ++placedOut;
            }
        }
        // With 81 copies out and 81 different ones found in cells, none can be elsewhere. With 82
        // out, one is unaccounted for and the search below names it if it is an active tile.
        if (out == placedOut) {
            return problems;
        }
        // The binary search below needs this order; without repeats the list is still in cell
        // order here.
        std::sort(placed.begin(), placed.end());
        for (const ObjectPool* pool : pools) {
            for (const Lumo::Object* copy : pool->Owner()->Children()) {
                if (!copy->ActiveSelf() || copy->IsDestroyed() || !GameBoard::TileOf(copy)) {
                    continue;
                }
                // No cell index is as low as -1, so the search lands on the first entry of this
                // copy if there is one.
                const auto it = std::lower_bound(placed.begin(), placed.end(), std::pair{copy, -1});
                if (it == placed.end() || it->first != copy) {
                    problems.push_back("active pooled tile '" + copy->Name() + "' stands in no cell");
                }
            }
        }
    }
    return problems;
}

std::vector<std::string> BoardInvariants::CheckCounters(const GameBoard& board) {
    std::vector<std::string> problems;
    if (board.currentLimit < 0) {
        problems.push_back("negative limit: " + std::to_string(board.currentLimit));
    }
    const auto& state = board.gameState;
    if (state.score < 0) {
        problems.push_back("negative score: " + std::to_string(state.score));
    }
    NegativeEntries(state.collectedCandies, "candies of colour", problems);
    NegativeEntries(state.collectedElements, "elements of type", problems);
    NegativeEntries(state.collectedSpecialBlocks, "blocks of type", problems);
    NegativeEntries(state.collectedCollectables, "collectables of type", problems);
    return problems;
}

}  // namespace Fondant::Bot
