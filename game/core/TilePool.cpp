/*
 * Maps enumeration values to object pools. BuildLookupLists copies the pool fields into short
 * vectors, and the getters cast their enumeration value to an index into one of them. The lists
 * hold copies of the pointers, so they must be built after the fields are set and again whenever a
 * field changes; while they are empty the getters return null.
 */
#include "core/TilePool.h"

#include <cstddef>

namespace Fondant::Core {

namespace {
// Gives null for an index outside the list, and also when the slot itself holds a field that was
// never set. The sign test comes first, so the casts to size_t only see values of zero or more.
ObjectPool* At(const std::vector<ObjectPool*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}
}  // namespace

// The position in each list is the enumeration value: value 2 makes GetCandyPool return
// orangeCandyPool. Reordering an enumeration without its list hands out the wrong pool. Assignment
// replaces the old contents, so a second call adds no duplicates.
void TilePool::BuildLookupLists() {
    candyPools = {blueCandyPool,   greenCandyPool, orangeCandyPool,
                  purpleCandyPool, redCandyPool,   yellowCandyPool};
    horizontalStripedCandyPools = {blueCandyHorizontalStripedPool,   greenCandyHorizontalStripedPool,
                                   orangeCandyHorizontalStripedPool, purpleCandyHorizontalStripedPool,
                                   redCandyHorizontalStripedPool,    yellowCandyHorizontalStripedPool};
    verticalStripedCandyPools = {blueCandyVerticalStripedPool,   greenCandyVerticalStripedPool,
                                 orangeCandyVerticalStripedPool, purpleCandyVerticalStripedPool,
                                 redCandyVerticalStripedPool,    yellowCandyVerticalStripedPool};
    wrappedCandyPools = {blueCandyWrappedPool,   greenCandyWrappedPool, orangeCandyWrappedPool,
                         purpleCandyWrappedPool, redCandyWrappedPool,   yellowCandyWrappedPool};
    specialBlockPools = {marshmallowPool, chocolatePool, unbreakablePool};
    collectablePools = {cherryPool, watermelonPool};
}

// Reads the fields, not the lookup lists, so it works before BuildLookupLists; a new pool field
// must be added here by hand.
std::vector<ObjectPool*> TilePool::AllPools() const {
    return {blueCandyPool,
            greenCandyPool,
            orangeCandyPool,
            purpleCandyPool,
            redCandyPool,
            yellowCandyPool,
            blueCandyHorizontalStripedPool,
            greenCandyHorizontalStripedPool,
            orangeCandyHorizontalStripedPool,
            purpleCandyHorizontalStripedPool,
            redCandyHorizontalStripedPool,
            yellowCandyHorizontalStripedPool,
            blueCandyVerticalStripedPool,
            greenCandyVerticalStripedPool,
            orangeCandyVerticalStripedPool,
            purpleCandyVerticalStripedPool,
            redCandyVerticalStripedPool,
            yellowCandyVerticalStripedPool,
            blueCandyWrappedPool,
            greenCandyWrappedPool,
            orangeCandyWrappedPool,
            purpleCandyWrappedPool,
            redCandyWrappedPool,
            yellowCandyWrappedPool,
            colorBombCandyPool,
            honeyPool,
            icePool,
            syrup1Pool,
            syrup2Pool,
            marshmallowPool,
            chocolatePool,
            unbreakablePool,
            cherryPool,
            watermelonPool,
            lightBgTilePool,
            darkBgTilePool};
}

ObjectPool* TilePool::GetCandyPool(Game::Common::CandyColor color) const {
    return At(candyPools, static_cast<int>(color));
}

ObjectPool* TilePool::GetStripedCandyPool(Game::Common::StripeDirection direction,
                                          Game::Common::CandyColor color) const {
    // The direction picks the list and the colour the slot: Horizontal with colour value 4 gives
    // redCandyHorizontalStripedPool.
    return At(direction == Game::Common::StripeDirection::Horizontal ? horizontalStripedCandyPools
                                                                     : verticalStripedCandyPools,
              static_cast<int>(color));
}

ObjectPool* TilePool::GetWrappedCandyPool(Game::Common::CandyColor color) const {
    return At(wrappedCandyPools, static_cast<int>(color));
}

// Value 0 gives marshmallowPool, 1 chocolatePool and 2 unbreakablePool; from 3 on the result is
// null.
ObjectPool* TilePool::GetSpecialBlockPool(Game::Common::SpecialBlockType type) const {
    return At(specialBlockPools, static_cast<int>(type));
}

ObjectPool* TilePool::GetCollectablePool(Game::Common::CollectableType type) const {
    return At(collectablePools, static_cast<int>(type));
}

}  // namespace Fondant::Core
