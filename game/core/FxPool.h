#pragma once

#include <vector>

#include "common/Enumerations.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo {
class Object;
}

namespace Fondant::Core {

class ObjectPool;

// The pools of effect objects: explosions, the spawn effect, the compliment texts, and the
// board's feedback (sweeps, blasts, rays, glows, score pop-ups). Effects play when taken and
// hand themselves back when done; the glows stay until the board lets them go.
class FxPool : public Lumo::Component {
public:
    ObjectPool* spawnParticlesPool = nullptr;
    ObjectPool* blueCandyExplosionPool = nullptr;
    ObjectPool* greenCandyExplosionPool = nullptr;
    ObjectPool* orangeCandyExplosionPool = nullptr;
    ObjectPool* purpleCandyExplosionPool = nullptr;
    ObjectPool* redCandyExplosionPool = nullptr;
    ObjectPool* yellowCandyExplosionPool = nullptr;
    ObjectPool* horizontalStripedExplosionPool = nullptr;
    ObjectPool* verticalStripedExplosionPool = nullptr;
    ObjectPool* wrappedExplosionPool = nullptr;
    ObjectPool* colorBombExplosionPool = nullptr;
    ObjectPool* honeyExplosionPool = nullptr;
    ObjectPool* iceExplosionPool = nullptr;
    ObjectPool* syrupExplosionPool = nullptr;
    ObjectPool* marshmallowExplosionPool = nullptr;
    ObjectPool* chocolateExplosionPool = nullptr;
    ObjectPool* collectableExplosionPool = nullptr;
    ObjectPool* complimentTextPool = nullptr;  // on the scene's canvas: goes with the scene
    ObjectPool* sweepPool = nullptr;           // a striped candy's line
    ObjectPool* blastPool = nullptr;           // a wrapped candy's ring
    ObjectPool* rayPool = nullptr;             // a colour bomb's beam to one target
    ObjectPool* glowPool = nullptr;            // under the hint and the picked candy
    ObjectPool* scorePopupPool = nullptr;      // on the scene's canvas: goes with the scene

    // The pools that live on the scene's canvas rather than among the kept ones.
    bool OnSceneCanvas(const ObjectPool* pool) const {
        return pool != nullptr && (pool == complimentTextPool || pool == scorePopupPool);
    }

    // Lookup lists in enumeration order, built by BuildLookupLists once the pools are set.
    std::vector<ObjectPool*> candyExplosionPools;         // by CandyColor
    std::vector<ObjectPool*> stripedExplosionPools;       // by StripeDirection
    std::vector<ObjectPool*> elementExplosionPools;       // by ElementType (None has none)
    std::vector<ObjectPool*> specialBlockExplosionPools;  // by SpecialBlockType (null: no effect)

    void BuildLookupLists();
    std::vector<ObjectPool*> AllPools() const;

    ObjectPool* GetCandyExplosionPool(Game::Common::CandyColor color) const;
    ObjectPool* GetStripedExplosionPool(Game::Common::StripeDirection direction) const;
    // Null for None; both syrup layers share the syrup effect.
    ObjectPool* GetElementExplosion(Game::Common::ElementType type) const;
    // Null for a kind without an effect (the unbreakable block).
    ObjectPool* GetSpecialBlockExplosion(Game::Common::SpecialBlockType type) const;

    // Takes a burst from `pool` and stands it at `position`: null when there is no pool, or
    // when bursts are not shown.
    static Lumo::Object* Place(ObjectPool* pool, Lumo::Vec3 position);
    // The bot draws nothing, so its runs leave the effects out: the bursts from these pools and
    // the board's sweeps, rays, pop-ups and shakes (a board built then has no BoardEffects).
    // They only play and hand themselves back; no rule, hit test or count reads them. On by
    // default; set before the scene is built.
    static void SetShown(bool shown);
    static bool Shown();
};

}  // namespace Fondant::Core
