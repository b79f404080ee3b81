#include "combos/TwoColorBombCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "tiles/Candy.h"
#include "tiles/ColorBomb.h"

namespace Fondant::Game::Common {

// Both bombs go with everything else, so the shared single-bomb part does not run.
void TwoColorBombCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles, Core::FxPool&) {
    for (size_t i = tiles.size(); i-- > 0;) {
        Lumo::Object* tile = tiles[i];
        if (tile != nullptr &&
            (tile->GetComponent<Candy>() != nullptr || tile->GetComponent<ColorBomb>() != nullptr)) {
            board.ExplodeTileNonRecursive(tile);
        }
    }
    Lumo::Audio::PlaySound("ColorBomb");
    board.StartRoutine(board.ApplyGravityAsync(0));
}

}  // namespace Fondant::Game::Common
