/*
 * Reads a GameBoard into a plain snapshot that a strategy can weigh without touching engine
 * objects. BoardView::Of first turns each tile and its level cell into a CellView, then works out
 * what the goals still lack, and last tests neighbouring cells for usable swaps. The swap test
 * reads the finished cells, so they must be filled before it runs. An ObjectViews passed in spares
 * repeated component lookups from one snapshot to the next; without it each tile object is read
 * afresh.
 */
#include "BoardView.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "combos/Combo.h"
#include "combos/ComboDetector.h"
#include "common/GameBoard.h"
#include "common/Goal.h"
#include "common/LevelTile.h"
#include "engine/Object.h"
#include "tiles/Candy.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/Tile.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Bot {

using namespace Fondant::Game::Common;

namespace {

// What a tile object shows: its components, read once. A tile object keeps its kind, colour
// and block for life (the pools' copies are made of one template each and never changed).
CellView ObjectView(const Lumo::Object& object) {
    CellView view;
    if (const Tile* tile = GameBoard::TileOf(&object)) {
        view.destructable = tile->destructable;
    }
    // Candy is asked first, so a striped or wrapped component counts only on an object that also
    // yields a Candy. An object matching none of the branches keeps the kind Empty, which Pickable
    // later refuses.
    if (const auto* candy = object.GetComponent<Candy>()) {
        view.color = static_cast<int8_t>(candy->color);
        view.kind = object.GetComponent<StripedCandy>()   ? CellKind::Striped
                    : object.GetComponent<WrappedCandy>() ? CellKind::Wrapped
                                                          : CellKind::Candy;
    } else if (object.GetComponent<ColorBomb>()) {
        view.kind = CellKind::ColorBomb;
    } else if (const auto* block = object.GetComponent<SpecialBlock>()) {
        view.kind = CellKind::Block;
        view.block = block->type;
    } else if (object.GetComponent<Collectable>()) {
        view.kind = CellKind::Collectable;
    }
    return view;
}

}  // namespace

// Looks up one slot by serial modulo 4096, without probing. Serials 5 and 4101 share slot 5, so
// the later one overwrites the earlier, which is simply read again when next asked for. The
// returned reference therefore holds only until another object claims the slot; ViewOf copies it
// at once.
const CellView& ObjectViews::Of(const Lumo::Object& object) {
    if (table.empty()) {
        table.resize(Size);
    }
    Entry& entry = table[object.Serial() % Size];
    if (entry.serial != object.Serial()) {
        entry.serial = object.Serial();
        entry.view = ObjectView(object);
    }
    return entry.view;
}

namespace {

CellView ViewOf(const GameBoard& board, int index, ObjectViews* kept) {
    const Lumo::Object* object = board.tiles[static_cast<size_t>(index)];
    CellView view;
    if (object) {
        view = kept ? kept->Of(*object) : ObjectView(*object);
    } else {
        view.kind = board.IsHole(index % board.Width(), index / board.Width()) ? CellKind::Hole : CellKind::Empty;
    }
    // The element belongs to the cell, not to the tile object, so it is set on the copy and never
    // reaches the kept entry. A tile that falls to another cell thus brings no stale ice along.
    if (const LevelTile* cell = board.LevelCellAt(index)) {
        view.element = cell->elementType;
    }
    return view;
}

// A key absent from the map counts as zero collected, and a surplus is cut to zero: of 20 wanted,
// 13 collected leaves 7 and 25 leaves 0.
template <class K>
int Missing(int amount, const std::map<K, int>& counts, K key) {
    const auto it = counts.find(key);
    return std::max(0, amount - (it == counts.end() ? 0 : it->second));
}

// Amounts of goals of the same type are added up, while score goals keep the largest gap: at 1200
// points, goals of 1000 and 3000 leave 1800. The enum values index fixed arrays unchecked, so a
// new enumerator needs a larger array in GoalNeeds.
GoalNeeds NeedsOf(const GameBoard& board) {
    GoalNeeds needs;
    const GameState& state = board.gameState;
    for (const auto& goal : board.level.goals) {
        if (const auto* g = dynamic_cast<const CollectCandyGoal*>(goal.get())) {
            needs.candies[static_cast<size_t>(g->candyType)] +=
                Missing(g->amount, state.collectedCandies, g->candyType);
        } else if (const auto* e = dynamic_cast<const CollectElementGoal*>(goal.get())) {
            needs.elements[static_cast<size_t>(e->elementType)] +=
                Missing(e->amount, state.collectedElements, e->elementType);
        } else if (const auto* b = dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) {
            needs.blocks[static_cast<size_t>(b->specialBlockType)] +=
                Missing(b->amount, state.collectedSpecialBlocks, b->specialBlockType);
        } else if (const auto* c = dynamic_cast<const CollectCollectableGoal*>(goal.get())) {
            needs.collectables[static_cast<size_t>(c->collectableType)] +=
                Missing(c->amount, state.collectedCollectables, c->collectableType);
        } else if (const auto* s = dynamic_cast<const ReachScoreGoal*>(goal.get())) {
            needs.score = std::max(needs.score, s->score - state.score);
        } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal.get())) {
            needs.chocolate = needs.chocolate || !goal->IsComplete(state);
        }
    }
    return needs;
}

bool Special(const CellView& cell) {
    return cell.kind == CellKind::Striped || cell.kind == CellKind::Wrapped ||
           cell.kind == CellKind::ColorBomb;
}

// Every combo pairs two special candies or a colour bomb with a candy: other pairs need not be
// put to the detector.
bool MayCombine(const CellView& a, const CellView& b) {
    return (Special(a) && Special(b)) || a.kind == CellKind::ColorBomb || b.kind == CellKind::ColorBomb;
}

// Ice is the one element that blocks a swap here; a tile under another element stays pickable.
bool Pickable(const CellView& cell) {
    return cell.kind != CellKind::Empty && cell.kind != CellKind::Hole && cell.kind != CellKind::Block &&
           cell.element != ElementType::Ice;
}

}  // namespace

BoardView BoardView::Of(const GameBoard& board, ObjectViews* kept) {
    BoardView view;
    view.width = board.Width();
    view.height = board.Height();
    const int cells = view.width * view.height;
    // Without a tile entry for every cell the result is a 0 by 0 view with no cells or moves, for
    // which Inside is false everywhere.
    if (view.width <= 0 || view.height <= 0 || board.tiles.size() < static_cast<size_t>(cells)) {
        view.width = view.height = 0;
        return view;
    }
    view.cells.reserve(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        view.cells.push_back(ViewOf(board, i, kept));
    }
    view.needs = NeedsOf(board);
    for (const CandyColor color : board.level.availableColors) {
        view.colors.push_back(static_cast<int8_t>(color));
    }

    // The board's swaps as unordered pairs in an open-addressed set: every neighbour pair asks,
    // and a board in play lists dozens.
    struct Pair {
        std::uintptr_t low = 0, high = 0;
    };
    // The smaller address goes first, so (a, b) and (b, a) give the same key.
    const auto pairOf = [](const Lumo::Object* a, const Lumo::Object* b) {
        const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
        return x < y ? Pair{x, y} : Pair{y, x};
    };
    // A power of two lets a mask replace the modulo, and at least twice the swap count keeps half
    // the slots free, so every probe meets a free one and ends. 32 swaps fit in 64 slots; 40 need
    // 128.
    size_t size = 64;
    while (size < board.possibleSwaps.size() * 2) {
        size *= 2;
    }
    const auto slotOf = [size](const Pair& pair) {
        return static_cast<size_t>(((pair.low >> 4) * 0x9E3779B97F4A7C15ull ^ (pair.high >> 4)) *
                                       0xC2B2AE3D27D4EB4Full >>
                                   40) &
               (size - 1);
    };
    // Kept per thread to reuse its memory between snapshots; assign clears every slot, so no pair
    // of an earlier board survives.
    thread_local std::vector<Pair> swaps;
    swaps.assign(size, Pair{});
    for (const GameBoard::Swap& swap : board.possibleSwaps) {
        const Pair pair = pairOf(swap.tileA, swap.tileB);
        for (size_t slot = slotOf(pair);; slot = (slot + 1) & (size - 1)) {
            if (swaps[slot].low == pair.low && swaps[slot].high == pair.high) {
                break;
            }
            // Two zero addresses mark a free slot.
            if (swaps[slot].low == 0 && swaps[slot].high == 0) {
                swaps[slot] = pair;
                break;
            }
        }
    }
    const auto listed = [&](const Lumo::Object* a, const Lumo::Object* b) {
        const Pair wanted = pairOf(a, b);
        for (size_t slot = slotOf(wanted);; slot = (slot + 1) & (size - 1)) {
            const Pair& held = swaps[slot];
            if (held.low == wanted.low && held.high == wanted.high) {
                return true;
            }
            // Nothing is ever removed from the set, so the first free slot proves the pair absent.
            if (held.low == 0 && held.high == 0) {
                return false;
            }
        }
    };
    const auto consider = [&](int a, int b) {
        const CellView& cellA = view.cells[static_cast<size_t>(a)];
        const CellView& cellB = view.cells[static_cast<size_t>(b)];
        // Also keeps null tiles out of the lookups below, since a cell without an object is Empty
        // or Hole.
        if (!Pickable(cellA) || !Pickable(cellB)) {
            return;
        }
        Lumo::Object* first = board.tiles[static_cast<size_t>(a)];
        Lumo::Object* second = board.tiles[static_cast<size_t>(b)];
        // The input asks the detector with the target first; a combo is symmetric either way.
        const bool combo = board.comboDetector && MayCombine(cellA, cellB) &&
                           board.comboDetector->GetCombo(GameBoard::TileOf(second), GameBoard::TileOf(first));
        if (combo || listed(first, second)) {
            view.moves.push_back({a, b, combo});
        }
    };
    // Looking only right and down meets each neighbour pair once, with the lower index as `from`.
    // In a board 3 wide, cell 2 skips 3, which starts the next row, and pairs with 5. Moves come
    // out in cell order whatever the tiles' addresses, which matters because the strategy's choice
    // is an index into this list.
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const int a = x + y * view.width;
            if (x + 1 < view.width) {
                consider(a, a + 1);
            }
            if (y + 1 < view.height) {
                consider(a, a + view.width);
            }
        }
    }
    return view;
}

}  // namespace Fondant::Bot
