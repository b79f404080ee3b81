/*
 * Turns a tile into a colour bomb; x and y are taken before the explosion, while IndexOf can still
 * find the tile.
 */
#include "boosters/ColorBombBooster.h"

#include "common/GameBoard.h"

namespace Fondant::Game::Common {

void ColorBombBooster::Resolve(GameBoard& board, Lumo::Object* tile) {
    const int cell = board.IndexOf(tile);
    if (cell < 0) {
        return;
    }
    const int x = cell % board.Width();
    const int y = cell / board.Width();
    board.ExplodeTile(tile, false);
    board.CreateColorBomb(x, y);
}

}  // namespace Fondant::Game::Common
