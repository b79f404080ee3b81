/*
 * Lets the base class explode the bomb, then walks the board's cell list backwards, explodes each
 * candy that matches the swapped candy's colour, and lastly starts the gravity routine.
 */
#include "combos/ColorBombWithCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "tiles/Candy.h"

namespace Fondant::Game::Common {

void ColorBombWithCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles,
                                      Core::FxPool& fxPool) {
    // Looked up before the base call, which explodes one tile of the pair.
    const Candy* candy = CombosLocal::PickCarrying<Candy>(tileA, tileB);
    ColorBombCombo::Resolve(board, tiles, fxPool);
    if (candy != nullptr) {
        // Copied because the loop can also reach the swapped candy that `candy` points into.
        const CandyColor color = candy->color;
        // Special candies of the colour go too, without setting off their own effects.
        for (size_t i = tiles.size(); i-- > 0;) {
            const Candy* other = tiles[i] != nullptr ? tiles[i]->GetComponent<Candy>() : nullptr;
            if (other != nullptr && other->color == color) {
                board.ExplodeTileNonRecursive(tiles[i]);
            }
        }
    }
    Lumo::Audio::PlaySound("ColorBomb");
    board.StartRoutine(board.ApplyGravityAsync(0));
}

}  // namespace Fondant::Game::Common
