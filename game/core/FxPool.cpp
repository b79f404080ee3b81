/*
 * Finds the effect pool for a game enumeration value and takes effects out at a position.
 * BuildLookupLists copies the pool pointers into lists that the Get methods index by enumeration
 * value, so it must run again after a pool pointer changes. Place accepts null, so a look-up
 * result can go straight into it. The shown flag is shared by the whole process, not kept per
 * FxPool.
 */
#include "core/FxPool.h"

#include <cstddef>

#include "core/ObjectPool.h"
#include "engine/Object.h"

namespace Fondant::Core {

namespace {
bool gShown = true;

// The sign is tested before the cast, which would turn -1 into a huge index. With six entries,
// index 6 gives null.
ObjectPool* At(const std::vector<ObjectPool*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}
}  // namespace

Lumo::Object* FxPool::Place(ObjectPool* pool, Lumo::Vec3 position) {
    // Tested before the pool is touched, so nothing is taken out while effects are hidden.
    if (pool == nullptr || !gShown) {
        return nullptr;
    }
    Lumo::Object* effect = pool->GetObject();
    effect->SetPosition(position);
    return effect;
}

void FxPool::SetShown(bool shown) {
    gShown = shown;
}

bool FxPool::Shown() {
    return gShown;
}

void FxPool::BuildLookupLists() {
    // Position is meaning here: the entry at index 2 answers for the enumerator of value 2, so
    // these lists must change together with the enumerations.
    candyExplosionPools = {blueCandyExplosionPool,   greenCandyExplosionPool, orangeCandyExplosionPool,
                           purpleCandyExplosionPool, redCandyExplosionPool,   yellowCandyExplosionPool};
    stripedExplosionPools = {horizontalStripedExplosionPool, verticalStripedExplosionPool};
    elementExplosionPools = {nullptr, honeyExplosionPool, iceExplosionPool, syrupExplosionPool,
                             syrupExplosionPool};
    specialBlockExplosionPools = {marshmallowExplosionPool, chocolateExplosionPool, nullptr};
}

// Reads the fields themselves, so it works before BuildLookupLists and names the syrup pool once.
// Pools that are not set come back as null entries.
std::vector<ObjectPool*> FxPool::AllPools() const {
    return {spawnParticlesPool,
            blueCandyExplosionPool,
            greenCandyExplosionPool,
            orangeCandyExplosionPool,
            purpleCandyExplosionPool,
            redCandyExplosionPool,
            yellowCandyExplosionPool,
            horizontalStripedExplosionPool,
            verticalStripedExplosionPool,
            wrappedExplosionPool,
            colorBombExplosionPool,
            honeyExplosionPool,
            iceExplosionPool,
            syrupExplosionPool,
            marshmallowExplosionPool,
            chocolateExplosionPool,
            collectableExplosionPool,
            complimentTextPool,
            sweepPool,
            blastPool,
            rayPool,
            glowPool,
            scorePopupPool};
}

ObjectPool* FxPool::GetCandyExplosionPool(Game::Common::CandyColor color) const {
    return At(candyExplosionPools, static_cast<int>(color));
}

ObjectPool* FxPool::GetStripedExplosionPool(Game::Common::StripeDirection direction) const {
    return At(stripedExplosionPools, static_cast<int>(direction));
}

ObjectPool* FxPool::GetElementExplosion(Game::Common::ElementType type) const {
    return At(elementExplosionPools, static_cast<int>(type));
}

ObjectPool* FxPool::GetSpecialBlockExplosion(Game::Common::SpecialBlockType type) const {
    return At(specialBlockExplosionPools, static_cast<int>(type));
}

}  // namespace Fondant::Core
