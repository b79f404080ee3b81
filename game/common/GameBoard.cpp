/*
 * Keeps the board's cell list and answers questions about it. Cells are stored row by row, index =
 * x + y * width, in tiles for the objects in play and in level.tiles for the layout. LearnKind
 * caches what a tile is by its serial number, and CellMasks builds on that to keep one bit mask
 * per colour current by comparing the cells with those seen at the last call. Tiles come from
 * pools, and OnDestroy gives them back.
 */
#include "common/GameBoard.h"

#include "common/PuzzleMatchManager.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "tiles/Candy.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/SpecialBlock.h"
#include "tiles/StripedCandy.h"
#include "tiles/Tile.h"
#include "tiles/Unbreakable.h"
#include "tiles/WrappedCandy.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

GameBoard::GameBoard() {
    CreateMatchDetectors();
}

GameBoard::~GameBoard() = default;

int GameBoard::SelectedLevel() {
    return PuzzleMatchManager::instance ? PuzzleMatchManager::instance->lastSelectedLevel : 0;
}

void GameBoard::Start() {
    if (!gameSounds.empty()) {
        Lumo::Audio::AddSounds(gameSounds);
        // Remembered so that OnDestroy removes the sounds only if they were added.
        soundsRegistered = true;
    }
}

void GameBoard::OnDestroy() {
    if (soundsRegistered) {
        Lumo::Audio::RemoveSounds(gameSounds);
        soundsRegistered = false;
    }
    // The pools may outlive the scene; nothing of this board stays out, running or showing.
    ReturnPooledObjects();
    if (fxPool && !fxPool->GetObject()->IsDestroyed()) {
        fxPool->complimentTextPool = nullptr;  // these went with the scene
        fxPool->scorePopupPool = nullptr;
    }
}

void GameBoard::LateUpdate() {
    FitCameraToViewport();
    ShowKeyboardFocus();
}

void GameBoard::FireTrigger(Lumo::Object* object, const char* trigger) {
    if (!object || !object->ActiveInHierarchy()) {
        return;
    }
    if (auto* animator = object->GetComponent<Lumo::Animator>()) {
        animator->SetTrigger(trigger);
    }
}

Lumo::Object* GameBoard::GetTile(int x, int y) const {
    // x needs its own check: with width 9, x = -1 and y = 1 would give index 8, the last cell of
    // the row above.
    if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x + y * level.width);
    return index < tiles.size() ? tiles[index] : nullptr;
}

void GameBoard::SetTile(Lumo::Object* tile, int x, int y) {
    if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
        return;
    }
    const size_t index = static_cast<size_t>(x + y * level.width);
    if (index < tiles.size()) {
        tiles[index] = tile;
    }
}

int GameBoard::IndexOf(const Lumo::Object* tile) const {
    if (!tile) {
        return -1;
    }
    const auto it = std::find(tiles.begin(), tiles.end(), tile);
    return it == tiles.end() ? -1 : static_cast<int>(it - tiles.begin());
}

// True for the same cell and for direct neighbours, not for diagonals. With width 9, cells 8 and 9
// are (8,0) and (0,1), so the distance is 9 and they do not touch. Needs a width above 0.
bool GameBoard::CellsTouch(int a, int b) const {
    const int width = level.width;
    const int dx = std::abs(a % width - b % width);
    const int dy = std::abs(a / width - b / width);
    return dx + dy <= 1;
}

LevelTile* GameBoard::LevelCellAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= level.tiles.size()) {
        return nullptr;
    }
    return level.tiles[static_cast<size_t>(index)].get();
}

bool GameBoard::IsHole(int x, int y) const {
    const LevelTile* cell = level.TileAt(x, y);
    return cell != nullptr && cell->IsHole();
}

Tile* GameBoard::TileOf(const Lumo::Object* object) {
    return object ? object->GetComponent<Tile>() : nullptr;
}

void GameBoard::ReturnToPool(Lumo::Object* object) {
    Core::PooledObject::Release(object);
}

// Sets the tile's own coordinates but not the cell list; the caller still has to place the object
// with SetTile.
Lumo::Object* GameBoard::TakeTile(Core::ObjectPool* pool, int x, int y) {
    if (!pool) {
        return nullptr;
    }
    Lumo::Object* object = pool->GetObject();
    if (Tile* tile = TileOf(object)) {
        tile->board = this;
        tile->x = x;
        tile->y = y;
    }
    return object;
}

// Looks up a tile's components once per serial number and answers from the table afterwards, so a
// tile's colour and components must not change once it has been seen.
GameBoard::TileKind GameBoard::LearnKind(const Lumo::Object* tile) {
    if (!tile) {
        return {};
    }
    if (kindBySerial.empty()) {
        kindSerialBase = tile->Serial();
    }
    if (tile->Serial() < kindSerialBase) {
        // Older than every tile seen so far: start the table again from this one.
        const size_t shift = static_cast<size_t>(kindSerialBase - tile->Serial());
        // Learnt entries are kept and move up: with base 100 and a new serial of 90, ten blank
        // entries go in front and the old entry 0 becomes entry 10.
        kindBySerial.insert(kindBySerial.begin(), shift, TileKind{});
        kindSerialBase = tile->Serial();
    }
    const size_t serial = static_cast<size_t>(tile->Serial() - kindSerialBase);
    if (serial >= kindBySerial.size()) {
        // Grows by at least double or 256 past the serial, so a run of new tiles does not resize
        // each time. Size 256 and serial 300 give 556.
        kindBySerial.resize(std::max(serial + 256, kindBySerial.size() * 2));
    }
    TileKind& kind = kindBySerial[serial];
    if (!kind.Is(TileKind::Seen)) {
        kind.flags = TileKind::Seen;
        if (const auto* candy = tile->GetComponent<Candy>()) {
            kind.color = static_cast<int8_t>(candy->color);
        }
        if (tile->GetComponent<SpecialBlock>()) {
            kind.flags |= TileKind::Block;
        }
        if (tile->GetComponent<Chocolate>()) {
            kind.flags |= TileKind::Chocolate;
        }
        if (tile->GetComponent<Unbreakable>()) {
            kind.flags |= TileKind::Unbreakable;
        }
        if (tile->GetComponent<Collectable>()) {
            kind.flags |= TileKind::Collectable;
        }
        if (tile->GetComponent<StripedCandy>() || tile->GetComponent<WrappedCandy>()) {
            kind.flags |= TileKind::StripedOrWrapped;
        }
    }
    return kind;
}

const GameBoard::CellBits& GameBoard::CellMasks() {
    const int width = std::max(level.width, 0);
    const int height = std::max(level.height, 0);
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Each row takes width + 2 bits. A board that exceeds the capacity is not tracked at all, and
    // its masks stay empty.
    const bool fits = (static_cast<int64_t>(width) + 2) * height <= CellBits::Capacity;
    const size_t kept = fits ? cells : 0;
    if (width != maskedWidth || height != maskedHeight || maskedTiles.size() != kept || tiles.size() < kept) {
        // A new layout (or a short cell list): every cell reads as empty until it is looked at
        // below.
        maskedWidth = width;
        maskedHeight = height;
        cellBits = CellBits{};
        maskedTiles.assign(kept, nullptr);
        maskedSlots.assign(maskedTiles.size(), NoTileSlot);
        maskedBits.resize(maskedTiles.size());
        for (size_t i = 0; i < maskedTiles.size(); ++i) {
            // Two spare bits follow each row, so shifting a mask by one or two never lands a cell
            // on the next row. With width 9, cell 9 starts row 1 at bit 11.
            const size_t bit = i + 2 * (i / static_cast<size_t>(width));
            // Stored in a byte, so bit positions must stay below 256.
            maskedBits[i] = static_cast<uint8_t>(bit);
            cellBits.slot[NoTileSlot][bit >> 6] |= uint64_t{1} << (bit & 63);
        }
    }
    const size_t count = std::min(maskedTiles.size(), tiles.size());
    Lumo::Object* const* now = tiles.data();
    Lumo::Object** seen = maskedTiles.data();
    // Which cells changed, without a branch per cell: in play only a few do, at places no
    // predictor can guess.
    uint64_t changed[CellBits::Words] = {};
    for (size_t base = 0; base < count; base += 64) {
        const size_t n = std::min<size_t>(64, count - base);
        uint64_t word = 0;
        size_t j = 0;
#if defined(__SSE2__)
        // Two cells at a time: a pointer is the same when both its halves are.
        for (; j + 2 <= n; j += 2) {
            const __m128i same =
                _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(now + base + j)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(seen + base + j)));
            // Swapping the 32-bit halves and combining leaves a lane all ones only if the whole
            // 8-byte pointer matched. If just the second cell of a pair changed, the sign bits
            // read 01 and the inverted result 10 sets bit j + 1.
            const __m128i both = _mm_and_si128(same, _mm_shuffle_epi32(same, _MM_SHUFFLE(2, 3, 0, 1)));
            word |= static_cast<uint64_t>(~_mm_movemask_pd(_mm_castsi128_pd(both)) & 3) << j;
        }
#endif
        // Takes the odd last cell, or all of them without SSE2.
        for (; j < n; ++j) {
            word |= static_cast<uint64_t>(now[base + j] != seen[base + j]) << j;
        }
        changed[base >> 6] = word;
    }
    for (size_t w = 0; w < CellBits::Words; ++w) {
        // Visits the set bits from the lowest up, clearing one per pass: 10100 yields cells 2 and
        // 4. The loop condition also keeps zero away from __builtin_ctzll, which is undefined for
        // it.
        for (uint64_t word = changed[w]; word != 0; word &= word - 1) {
            const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(word));
            Lumo::Object* tile = now[i];
            seen[i] = tile;
            const int color = tile ? KindOf(tile).color : -1;
            const uint8_t slot = !tile ? NoTileSlot : color < 0 ? NoCandySlot : static_cast<uint8_t>(color);
            const int bit = maskedBits[i];
            const uint64_t mask = uint64_t{1} << (bit & 63);
            // Clear before set: when a red candy replaces another red one, both slots are the
            // same, and the reverse order would erase the cell.
            cellBits.slot[maskedSlots[i]][bit >> 6] &= ~mask;
            cellBits.slot[slot][bit >> 6] |= mask;
            cellBits.present[bit >> 6] = (cellBits.present[bit >> 6] & ~mask) | (tile ? mask : 0);
            maskedSlots[i] = slot;
        }
    }
    return cellBits;
}

bool GameBoard::AnyChocolateLeft() {
    for (const Lumo::Object* cell : tiles) {
        if (cell && KindOf(cell).Is(TileKind::Chocolate)) {
            return true;
        }
    }
    return false;
}

void GameBoard::UpdateScore(int score) {
    gameState.score += score;
    if (gameUi) {
        // The UI receives the new total, not the points just added.
        gameUi->SetScore(gameState.score);
        gameUi->SetProgressBar(gameState.score);
    }
}

}  // namespace Fondant::Game::Common
