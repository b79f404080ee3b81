#include "core/FxPool.h"

#include <cstddef>

namespace Fondant::Core {

namespace {
ObjectPool* At(const std::vector<ObjectPool*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}
}  // namespace

void FxPool::BuildLookupLists() {
    candyExplosionPools = {blueCandyExplosionPool,   greenCandyExplosionPool, orangeCandyExplosionPool,
                           purpleCandyExplosionPool, redCandyExplosionPool,   yellowCandyExplosionPool};
    stripedExplosionPools = {horizontalStripedExplosionPool, verticalStripedExplosionPool};
    elementExplosionPools = {nullptr, honeyExplosionPool, iceExplosionPool, syrupExplosionPool,
                             syrupExplosionPool};
    specialBlockExplosionPools = {marshmallowExplosionPool, chocolateExplosionPool, nullptr};
}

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
