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
        const CandyColor color = special->color;
        const int width = board.Width();
        // From the last cell back, so a new candy is never met again by this loop.
        for (size_t i = tiles.size(); i-- > 0;) {
            const Candy* other = tiles[i] != nullptr ? tiles[i]->GetComponent<Candy>() : nullptr;
            if (other == nullptr || other->color != color) {
                continue;
            }
            board.ExplodeTileNonRecursive(tiles[i]);
            // A candy that refused to go keeps its cell; a new one there would orphan it.
            if (tiles[i] != nullptr) {
                continue;
            }
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            Lumo::Object* created = board.CreateWrappedTile(x, y, color);
            if (created != nullptr) {
                generated.push_back(created);
            }
        }
    }
    Lumo::Audio::PlaySound("ColorBomb");
    board.StartRoutine(board.ExplodeGeneratedTilesAsync(std::move(generated)));
}

}  // namespace Fondant::Game::Common
