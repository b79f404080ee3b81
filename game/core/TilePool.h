/*
 * Declares a component that holds a pointer to each object pool of the board and the lists that
 * find a pool by enumeration value. The pointer fields are filled first, then BuildLookupLists is
 * called; after that a getter can be asked for a pool by colour, direction or type. The pointers
 * are plain ones, and nothing here frees what they point to.
 */
#pragma once

#include <vector>

#include "common/Enumerations.h"
#include "engine/Component.h"

namespace Fondant::Core {

// A forward declaration is enough, as only pointers to the class are kept here.
class ObjectPool;

// The pools of tile, element and background objects of the board, one per kind.
class TilePool : public Lumo::Component {
public:
    // The six colours come in the same order in each of the four candy groups, and
    // BuildLookupLists keeps that order.
    ObjectPool* blueCandyPool = nullptr;
    ObjectPool* greenCandyPool = nullptr;
    ObjectPool* orangeCandyPool = nullptr;
    ObjectPool* purpleCandyPool = nullptr;
    ObjectPool* redCandyPool = nullptr;
    ObjectPool* yellowCandyPool = nullptr;
    ObjectPool* blueCandyHorizontalStripedPool = nullptr;
    ObjectPool* greenCandyHorizontalStripedPool = nullptr;
    ObjectPool* orangeCandyHorizontalStripedPool = nullptr;
    ObjectPool* purpleCandyHorizontalStripedPool = nullptr;
    ObjectPool* redCandyHorizontalStripedPool = nullptr;
    ObjectPool* yellowCandyHorizontalStripedPool = nullptr;
    ObjectPool* blueCandyVerticalStripedPool = nullptr;
    ObjectPool* greenCandyVerticalStripedPool = nullptr;
    ObjectPool* orangeCandyVerticalStripedPool = nullptr;
    ObjectPool* purpleCandyVerticalStripedPool = nullptr;
    ObjectPool* redCandyVerticalStripedPool = nullptr;
    ObjectPool* yellowCandyVerticalStripedPool = nullptr;
    ObjectPool* blueCandyWrappedPool = nullptr;
    ObjectPool* greenCandyWrappedPool = nullptr;
    ObjectPool* orangeCandyWrappedPool = nullptr;
    ObjectPool* purpleCandyWrappedPool = nullptr;
    ObjectPool* redCandyWrappedPool = nullptr;
    ObjectPool* yellowCandyWrappedPool = nullptr;
    // The pools from here to syrup2Pool are in no lookup list: code reaches them by the field
    // itself or through AllPools.
    ObjectPool* colorBombCandyPool = nullptr;
    ObjectPool* honeyPool = nullptr;
    ObjectPool* icePool = nullptr;
    ObjectPool* syrup1Pool = nullptr;
    ObjectPool* syrup2Pool = nullptr;
    ObjectPool* marshmallowPool = nullptr;
    ObjectPool* chocolatePool = nullptr;
    ObjectPool* unbreakablePool = nullptr;
    ObjectPool* cherryPool = nullptr;
    ObjectPool* watermelonPool = nullptr;
    // The two background tile pools have no getter either.
    ObjectPool* lightBgTilePool = nullptr;
    ObjectPool* darkBgTilePool = nullptr;

    // Lookup lists in enumeration order, built by BuildLookupLists once the pools are set.
    std::vector<ObjectPool*> candyPools;
    std::vector<ObjectPool*> horizontalStripedCandyPools;
    std::vector<ObjectPool*> verticalStripedCandyPools;
    std::vector<ObjectPool*> wrappedCandyPools;
    std::vector<ObjectPool*> specialBlockPools;
    std::vector<ObjectPool*> collectablePools;

    void BuildLookupLists();
    // Every pool field in declaration order (null fields included).
    std::vector<ObjectPool*> AllPools() const;

    // This getter and those below return null for a value with no slot in its list or a pool never
    // set, so check the result before use.
    ObjectPool* GetCandyPool(Game::Common::CandyColor color) const;
    // The horizontal list for Horizontal, the vertical one otherwise.
    ObjectPool* GetStripedCandyPool(Game::Common::StripeDirection direction,
                                    Game::Common::CandyColor color) const;
    ObjectPool* GetWrappedCandyPool(Game::Common::CandyColor color) const;
    ObjectPool* GetSpecialBlockPool(Game::Common::SpecialBlockType type) const;
    ObjectPool* GetCollectablePool(Game::Common::CollectableType type) const;
};

}  // namespace Fondant::Core
