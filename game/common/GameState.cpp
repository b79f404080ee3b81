/*
 * Resets and raises the counters of a level; score and the chocolate flag are only cleared here,
 * being public members that other code can set directly.
 */
#include "common/GameState.h"

namespace Fondant::Game::Common {

namespace {
template <class E>
void ResetCounts(std::map<E, int>& counts) {
    // Clearing first also drops any key outside the enumeration.
    counts.clear();
    for (const auto& member : EnumMembers(E{})) {
        counts[member.value] = 0;
    }
}
}  // namespace

void GameState::Reset() {
    score = 0;
    ResetCounts(collectedCandies);
    ResetCounts(collectedElements);
    ResetCounts(collectedSpecialBlocks);
    ResetCounts(collectedCollectables);
    destroyedAllChocolates = false;
}

// operator[] creates a missing entry at zero, so counting works even before Reset.
void GameState::AddCandy(CandyColor color) {
    ++collectedCandies[color];
}
void GameState::AddElement(ElementType type) {
    ++collectedElements[type];
}
void GameState::AddSpecialBlock(SpecialBlockType type) {
    ++collectedSpecialBlocks[type];
}
void GameState::AddCollectable(CollectableType type) {
    ++collectedCollectables[type];
}

}  // namespace Fondant::Game::Common
