/*
 * Explodes the bomb of the swapped pair non-recursively, then shows the explosion at tileB and
 * plays the sound; the combos of a bomb with a candy run this before they touch the other tiles.
 */
#include "combos/ColorBombCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "tiles/ColorBomb.h"

namespace Fondant::Game::Common {

void ColorBombCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>&, Core::FxPool& fxPool) {
    Tile* bomb = tileA.Get();
    // If tileA is gone or carries no ColorBomb, tileB is taken as the bomb.
    if (bomb == nullptr || bomb->GetObject()->GetComponent<ColorBomb>() == nullptr) {
        bomb = tileB.Get();
    }
    if (bomb != nullptr) {
        board.ExplodeTileNonRecursive(bomb->GetObject());
    }
    if (Tile* centre = tileB.Get()) {
        CombosLocal::PlaceEffect(fxPool.colorBombExplosionPool, centre->GetObject()->Position());
    }
    Lumo::Audio::PlaySound("ColorBomb");
}

}  // namespace Fondant::Game::Common
