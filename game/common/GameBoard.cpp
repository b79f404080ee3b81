#include "common/GameBoard.h"

#include "common/PuzzleMatchManager.h"

#include <algorithm>
#include <cstdlib>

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
#include "tiles/Tile.h"
#include "tiles/Unbreakable.h"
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
    return dynamic_cast<const HoleTile*>(cell) != nullptr;
}

Tile* GameBoard::TileOf(const Lumo::Object* object) {
    return object ? object->GetComponent<Tile>() : nullptr;
}

void GameBoard::ReturnToPool(Lumo::Object* object) {
    Core::PooledObject::Release(object);
}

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
        kindBySerial.insert(kindBySerial.begin(), shift, TileKind{});
        kindSerialBase = tile->Serial();
    }
    const size_t serial = static_cast<size_t>(tile->Serial() - kindSerialBase);
    if (serial >= kindBySerial.size()) {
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
    }
    return kind;
}

const uint8_t* GameBoard::CellSlots() {
    const int width = std::max(level.width, 0);
    const int height = std::max(level.height, 0);
    const size_t cells = std::min(tiles.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) + 2;
    const size_t bytes = stride * static_cast<size_t>(height) + 32;
    if (slotTiles.size() != cells || slots.size() != bytes) {
        // A new layout: every cell is read afresh (null reads as no tile, which is right).
        slotTiles.assign(cells, nullptr);
        slots.assign(bytes, NoTileSlot);
    }
    Lumo::Object* const* now = tiles.data();
    Lumo::Object** seen = slotTiles.data();
    for (size_t i = 0; i < cells; ++i) {
        Lumo::Object* tile = now[i];
        if (tile != seen[i]) {
            seen[i] = tile;
            const int color = tile ? KindOf(tile).color : -1;
            const size_t y = i / static_cast<size_t>(width);
            slots[i + 2 * y] = !tile ? NoTileSlot : color < 0 ? NoCandySlot : static_cast<uint8_t>(color);
        }
    }
    return slots.data();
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
        gameUi->SetScore(gameState.score);
        gameUi->SetProgressBar(gameState.score);
    }
}

}  // namespace Fondant::Game::Common
