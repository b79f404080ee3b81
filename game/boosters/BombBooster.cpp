#include "boosters/BombBooster.h"

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "tiles/Tile.h"

namespace Fondant::Game::Common {

std::vector<Lumo::Object*> BombBooster::BlockAround(const GameBoard& board, Lumo::Object* tile) {
    std::vector<Lumo::Object*> block;
    const int cell = board.IndexOf(tile);
    if (cell < 0) {
        return block;
    }
    const int x = cell % board.Width();
    const int y = cell / board.Width();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            Lumo::Object* entry = (dx == 0 && dy == 0) ? tile : board.GetTile(x + dx, y + dy);
            if (entry) {
                block.push_back(entry);
            }
        }
    }
    return block;
}

void BombBooster::Resolve(GameBoard& board, Lumo::Object* tile) {
    for (Lumo::Object* entry : BlockAround(board, tile)) {
        const Tile* component = GameBoard::TileOf(entry);
        // An earlier entry's explosion may already have taken this one (a striped candy in
        // the block clears its row): only tiles still in a cell explode.
        if (component && component->destructable && board.IndexOf(entry) >= 0) {
            board.ExplodeTileViaBooster(entry);
        }
    }
}

}  // namespace Fondant::Game::Common
