#include "scenes/PooledEffect.h"

#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace Fondant::Game::Scenes {

void PooledEffect::OnEnable() {
    age = 0;
    for (Lumo::ParticleSystem* particles : GetObject()->GetComponentsInChildren<Lumo::ParticleSystem>()) {
        particles->Play();
    }
}

void PooledEffect::Update() {
    age += Lumo::Time::DeltaTime();
    if (age < lifetime) {
        return;
    }
    auto* pooled = GetComponent<Core::PooledObject>();
    if (pooled && pooled->pool) {
        pooled->pool->ReturnObject(GetObject());
    } else {
        GetObject()->SetActive(false);
    }
}

}  // namespace Fondant::Game::Scenes
