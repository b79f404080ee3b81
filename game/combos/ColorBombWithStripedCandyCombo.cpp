/*
 * Explodes the bomb through the base class, has ReplaceColor swap the matching candies for striped
 * ones of random direction, and hands the new tiles to a board routine that explodes them.
 */
#include "combos/ColorBombWithStripedCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "tiles/StripedCandy.h"

namespace Fondant::Game::Common {

void ColorBombWithStripedCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles,
                                             Core::FxPool& fxPool) {
    const StripedCandy* special = CombosLocal::PickCarrying<StripedCandy>(tileA, tileB);
    ColorBombCombo::Resolve(board, tiles, fxPool);
    std::vector<Lumo::Object*> generated;
    if (special != nullptr) {
        // A copy, since ReplaceColor can explode the swapped candy too while the lambda still
        // needs its colour.
        const CandyColor color = special->color;
        generated = CombosLocal::ReplaceColor(board, tiles, color, [&](int x, int y) {
            return Lumo::Random::Range(0, 2) == 0 ? board.CreateHorizontalStripedTile(x, y, color)
                                                  : board.CreateVerticalStripedTile(x, y, color);
        });
    }
    Lumo::Audio::PlaySound("ColorBomb");
    // If no striped candy was found, the routine still starts, with an empty list.
    board.StartRoutine(board.ExplodeGeneratedTilesAsync(std::move(generated)));
}

}  // namespace Fondant::Game::Common
