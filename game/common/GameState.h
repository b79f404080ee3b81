#pragma once

#include <map>

#include "common/Enumerations.h"

namespace Fondant::Game::Common {

// The counters of the level being played; the goals are judged against them.
class GameState {
public:
    int score = 0;
    std::map<CandyColor, int> collectedCandies;
    std::map<ElementType, int> collectedElements;
    std::map<SpecialBlockType, int> collectedSpecialBlocks;
    std::map<CollectableType, int> collectedCollectables;
    bool destroyedAllChocolates = false;

    // Zero score and one zero entry per enumeration member in each map, so goal checks never miss.
    void Reset();
    void AddCandy(CandyColor color);
    void AddElement(ElementType type);
    void AddSpecialBlock(SpecialBlockType type);
    void AddCollectable(CollectableType type);
};

}  // namespace Fondant::Game::Common
