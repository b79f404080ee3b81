/*
 * Judges each goal against the level's counters and builds its display text. Four goals compare a
 * count with a target and one compares the score, while the chocolate goal answers from its own
 * flag and ignores the state.
 */
#include "common/Goal.h"

namespace Fondant::Game::Common {

namespace {
template <class E>
int CountOf(const std::map<E, int>& counts, E key) {
    // Uses find because operator[] would insert and cannot be called on a const map. A missing key
    // counts as 0, so a goal with amount 0 is complete even on an empty map.
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

std::string CollectText(int amount, std::string_view what) {
    return "Collect " + std::to_string(amount) + " " + std::string(what);
}
}  // namespace

bool ReachScoreGoal::IsComplete(const GameState& state) const {
    return state.score >= score;
}
std::string ReachScoreGoal::ToString() const {
    return "Reach " + std::to_string(score) + " points";
}

bool CollectCandyGoal::IsComplete(const GameState& state) const {
    // Reaching the amount exactly is enough: with amount 10, a count of 9 fails and 10 passes.
    return CountOf(state.collectedCandies, candyType) >= amount;
}
std::string CollectCandyGoal::ToString() const {
    return CollectText(amount, Core::EnumName(candyType));
}

bool CollectElementGoal::IsComplete(const GameState& state) const {
    return CountOf(state.collectedElements, elementType) >= amount;
}
std::string CollectElementGoal::ToString() const {
    return CollectText(amount, Core::EnumName(elementType));
}

bool CollectSpecialBlockGoal::IsComplete(const GameState& state) const {
    return CountOf(state.collectedSpecialBlocks, specialBlockType) >= amount;
}
std::string CollectSpecialBlockGoal::ToString() const {
    return CollectText(amount, Core::EnumName(specialBlockType));
}

bool CollectCollectableGoal::IsComplete(const GameState& state) const {
    return CountOf(state.collectedCollectables, collectableType) >= amount;
}
std::string CollectCollectableGoal::ToString() const {
    return CollectText(amount, Core::EnumName(collectableType));
}

bool DestroyAllChocolateGoal::IsComplete(const GameState&) const {
    // Stays at its last value until other code writes `completed`, whatever the passed state says.
    return completed;
}
std::string DestroyAllChocolateGoal::ToString() const {
    return "Destroy all chocolate";
}

}  // namespace Fondant::Game::Common
