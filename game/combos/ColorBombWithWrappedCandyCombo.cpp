/*
 * Runs the base class's bomb explosion first, then replaces the candies of one colour with wrapped
 * ones and passes them to the routine that sets them off.
 */
#include "combos/ColorBombWithWrappedCandyCombo.h"

#include "combos/Combos_local.h"
#include "engine/Audio.h"
#include "tiles/WrappedCandy.h"

namespace Fondant::Game::Common {

void ColorBombWithWrappedCandyCombo::Resolve(GameBoard& board, std::vector<Lumo::Object*>& tiles,
                                             Core::FxPool& fxPool) {
    const WrappedCandy* special = CombosLocal::PickCarrying<WrappedCandy>(tileA, tileB);
    ColorBombCombo::Resolve(board, tiles, fxPool);
    std::vector<Lumo::Object*> generated;
    if (special != nullptr) {
        // Kept apart from the component, because the swapped candy is among the candies that
        // ReplaceColor goes through.
        const CandyColor color = special->color;
        generated = CombosLocal::ReplaceColor(board, tiles, color, [&](int x, int y) {
            return board.CreateWrappedTile(x, y, color);
        });
    }
    Lumo::Audio::PlaySound("ColorBomb");
    board.StartRoutine(board.ExplodeGeneratedTilesAsync(std::move(generated)));
}

}  // namespace Fondant::Game::Common
