/*
 * Explodes a plain candy, which takes only itself and shows the effect of its colour.
 */
#include "core/FxPool.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "tiles/Candy.h"
#include "tiles/Tiles_local.h"

namespace Fondant::Game::Common {

void Candy::ExplodeInto(std::vector<Lumo::Object*>& reached) {
    Lumo::Object* object = GetObject();
    // An inactive object gets no animation trigger, but it is still added to `reached` below.
    if (object->ActiveInHierarchy()) {
        if (auto* animator = object->GetComponent<Lumo::Animator>()) {
            animator->SetTrigger("Kill");
        }
    }
    reached.push_back(object);
}

void Candy::ShowExplosionFx(Core::FxPool& pool) {
    TilesLocal::PlaceEffect(pool.GetCandyExplosionPool(color), GetObject()->Position());
}

}  // namespace Fondant::Game::Common
