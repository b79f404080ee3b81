// The idle hint and the reshuffle are not built yet: the routine waits and shows nothing.
// What is here is what the rest of the board relies on (clearing a hint, the routine handle).
#include "common/GameBoard.h"
#include "common/GameplayConstants.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"

namespace Fondant::Game::Common {

Lumo::Routine GameBoard::HighlightRandomMatchAsync() {
    co_await Lumo::WaitForSeconds{GameplayConstants::TimeBetweenRandomMatchSuggestions};
    HighlightRandomMatch();
}

void GameBoard::HighlightRandomMatch() {
    // Stand-in until hints exist: no hint is shown and no reshuffle starts.
}

std::vector<Lumo::Object*> GameBoard::GetTilesToHighlight(Lumo::Object* tile, int /*x*/, int /*y*/) {
    return {tile};
}

void GameBoard::ClearSuggestedMatch() {
    for (Lumo::Object* tile : suggestedMatch) {
        if (tile && tile->ActiveInHierarchy()) {
            if (auto* animator = tile->GetComponent<Lumo::Animator>()) {
                animator->SetTrigger("Reset");
            }
        }
    }
    suggestedMatch.clear();
}

Lumo::Routine GameBoard::RegenerateLevel() {
    co_return;
}

}  // namespace Fondant::Game::Common
